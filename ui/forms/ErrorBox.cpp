#include "forms/ErrorBox.h"

#include <algorithm>
#include <cmath>

namespace {

// The look of the box, in pixels and colours of a classic desktop.
constexpr int TitleHeight = 22;
constexpr int Margin = 12;
constexpr int IconSize = 32;
constexpr int ButtonWidth = 75, ButtonHeight = 23;
constexpr int MaxTextWidth = 460;
constexpr int MinTextWidth = 120;
constexpr TColor FrameColour = RGB(96, 96, 96);
constexpr TColor TitleColour = RGB(0, 84, 153);
constexpr TColor StopColour = RGB(200, 32, 32);
constexpr TColor ButtonFrameColour = RGB(0, 120, 215);
constexpr TColor ButtonFaceColour = RGB(225, 225, 225);
const char* const Ellipsis = "\u2026";

// Where each character of UTF-8 text begins, and its end.
std::vector<std::size_t> CharacterStarts(const std::string& text) {
    std::vector<std::size_t> starts;
    for (std::size_t i = 0; i < text.size(); ++i) {
        if ((static_cast<unsigned char>(text[i]) & 0xC0) != 0x80)
            starts.push_back(i);
    }
    starts.push_back(text.size());
    return starts;
}

// How many bytes of a word too wide for a line go on this line: as many characters as fit (at
// least one), ending after the last folder separator among them where there is one.
std::size_t FittingPart(const std::string& word, int maxWidth,
                        const std::function<int(const std::string&)>& width) {
    const std::vector<std::size_t> starts = CharacterStarts(word);
    std::size_t low = 1, high = starts.size() - 1; // counts of characters
    while (low < high) {
        const std::size_t middle = (low + high + 1) / 2;
        if (width(word.substr(0, starts[middle])) <= maxWidth)
            low = middle;
        else
            high = middle - 1;
    }
    const std::size_t bytes = starts[low];
    const std::size_t separator = word.find_last_of("/\\", bytes - 1);
    return separator != std::string::npos && separator > 0 && separator + 1 < bytes ? separator + 1
                                                                                    : bytes;
}

} // namespace

std::vector<std::string> WrapText(const std::string& text, int maxWidth,
                                  const std::function<int(const std::string&)>& width) {
    std::vector<std::string> lines;
    std::size_t paragraphStart = 0;
    for (;;) {
        const std::size_t paragraphEnd = text.find('\n', paragraphStart);
        const std::string paragraph = text.substr(
            paragraphStart,
            paragraphEnd == std::string::npos ? std::string::npos : paragraphEnd - paragraphStart);
        std::string line;
        std::size_t wordStart = 0;
        while (wordStart <= paragraph.size()) {
            std::size_t wordEnd = paragraph.find(' ', wordStart);
            if (wordEnd == std::string::npos)
                wordEnd = paragraph.size();
            std::string word = paragraph.substr(wordStart, wordEnd - wordStart);
            wordStart = wordEnd + 1;
            if (word.empty())
                continue;
            const std::string joined = line.empty() ? word : line + " " + word;
            if (width(joined) <= maxWidth) {
                line = joined;
                continue;
            }
            if (!line.empty())
                lines.push_back(line);
            while (width(word) > maxWidth) {
                const std::size_t part = FittingPart(word, maxWidth, width);
                lines.push_back(word.substr(0, part));
                word.erase(0, part);
            }
            line = word;
        }
        lines.push_back(line);
        if (paragraphEnd == std::string::npos)
            break;
        paragraphStart = paragraphEnd + 1;
    }
    return lines;
}

TErrorBox::TErrorBox(const std::string& title, const std::string& message, const TRect& over,
                     const TRect& stage)
    : title_(title) {
    Caption = title;
    Position = TPosition::poDesigned;
    PutsBackWhatItCovers = true;
    Font.Height = -12;
    TCanvas& canvas = *Canvas();
    canvas.Font = Font;
    const auto width = [&canvas](const std::string& text) { return canvas.TextWidth(text); };

    // As wide as the message needs, within the stage; as tall as its lines, within the stage.
    const int textLeft = Margin + IconSize + Margin;
    const int textWidth =
        std::clamp(stage.Width() - 2 * Margin - textLeft, MinTextWidth, MaxTextWidth);
    lines_ = WrapText(message, textWidth, width);
    lineHeight_ = canvas.TextHeight("Ag");
    const int fixedHeight = TitleHeight + 2 * Margin + Margin + ButtonHeight + Margin;
    const int maxLines = std::max(1, (stage.Height() - 2 * Margin - fixedHeight) / lineHeight_);
    if (static_cast<int>(lines_.size()) > maxLines) {
        lines_.resize(static_cast<std::size_t>(maxLines));
        std::string& last = lines_.back();
        while (!last.empty() && width(last + Ellipsis) > textWidth)
            last.erase(CharacterStarts(last).end()[-2]);
        last += Ellipsis;
    }
    int widest = 0;
    for (const std::string& line : lines_)
        widest = std::max(widest, width(line));
    canvas.Font.Style = TFontStyle::fsBold;
    const int titleWidth = width(title_) + 2 * Margin;
    canvas.Font.Style = TFontStyle::fsNormal;

    const int textHeight = std::max(IconSize, static_cast<int>(lines_.size()) * lineHeight_);
    const int boxWidth = std::min(
        stage.Width(),
        std::max({textLeft + widest + Margin + 8, titleWidth, ButtonWidth + 2 * Margin, 240}));
    const int buttonTop = TitleHeight + Margin + textHeight + Margin + 4;
    const int boxHeight = std::min(stage.Height(), buttonTop + ButtonHeight + Margin);
    SetClientWidth(boxWidth);
    SetClientHeight(boxHeight);
    okButton_ = {(boxWidth - ButtonWidth) / 2, buttonTop, (boxWidth + ButtonWidth) / 2,
                 buttonTop + ButtonHeight};

    // Centred on the form it reports on, and whole on the stage.
    const int left = over.Left + (over.Width() - boxWidth) / 2;
    const int top = over.Top + (over.Height() - boxHeight) / 2;
    SetPlace(std::clamp(left, stage.Left, stage.Right - boxWidth),
             std::clamp(top, stage.Top, stage.Bottom - boxHeight));

    TControl* ok = AddControl<TControl>("OK");
    ok->SetBounds(okButton_.Left, okButton_.Top, okButton_.Width(), okButton_.Height());
    ok->OnClick = [this](TObject*) { Close(); };
    OnPaint = [this](TObject*) { FormPaint(); };
    OnKeyPress = [this](TObject*, char32_t& key) { FormKeyPress(key); };
}

void TErrorBox::FormPaint() {
    TCanvas& c = *Canvas();
    const int w = ClientWidth(), h = ClientHeight();
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Brush.Color = FrameColour;
    c.FillRect({0, 0, w, h});
    c.Brush.Color = Color;
    c.FillRect({1, 1, w - 1, h - 1});

    c.Brush.Color = TitleColour;
    c.FillRect({1, 1, w - 1, TitleHeight});
    c.Brush.Style = TBrushStyle::bsClear;
    c.Font = Font;
    c.Font.Style = TFontStyle::fsBold;
    c.Font.Color = clWhite;
    c.TextOut(Margin - 4, (TitleHeight - c.TextHeight(title_)) / 2, title_);

    // The stop sign: a red disc with a white cross.
    const int iconTop = TitleHeight + Margin;
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Brush.Color = StopColour;
    const double radius = IconSize / 2.0;
    for (int y = 0; y < IconSize; ++y) {
        const double dy = y + 0.5 - radius;
        const int half = static_cast<int>(std::lround(std::sqrt(radius * radius - dy * dy)));
        c.FillRect({Margin + IconSize / 2 - half, iconTop + y, Margin + IconSize / 2 + half,
                    iconTop + y + 1});
    }
    c.Brush.Color = clWhite;
    for (int i = 9; i < IconSize - 9; ++i) {
        c.FillRect({Margin + i - 1, iconTop + i, Margin + i + 2, iconTop + i + 1});
        c.FillRect(
            {Margin + IconSize - i - 2, iconTop + i, Margin + IconSize - i + 1, iconTop + i + 1});
    }

    c.Brush.Style = TBrushStyle::bsClear;
    c.Font = Font;
    const int textLeft = Margin + IconSize + Margin;
    const int textHeight = static_cast<int>(lines_.size()) * lineHeight_;
    int y = TitleHeight + Margin + std::max(0, (IconSize - textHeight) / 2);
    for (const std::string& line : lines_) {
        if (!line.empty())
            c.TextOut(textLeft, y, line);
        y += lineHeight_;
    }

    // The OK button, marked as the one Enter presses.
    c.Brush.Style = TBrushStyle::bsSolid;
    c.Brush.Color = ButtonFrameColour;
    c.FillRect(okButton_);
    c.Brush.Color = ButtonFaceColour;
    c.FillRect({okButton_.Left + 2, okButton_.Top + 2, okButton_.Right - 2, okButton_.Bottom - 2});
    c.Brush.Style = TBrushStyle::bsClear;
    const char* const ok = "OK";
    c.TextOut(okButton_.Left + (okButton_.Width() - c.TextWidth(ok)) / 2,
              okButton_.Top + (okButton_.Height() - c.TextHeight(ok)) / 2, ok);
}

void TErrorBox::FormKeyPress(char32_t key) {
    if (key == 13 || key == ' ' || key == 27)
        Close();
}
