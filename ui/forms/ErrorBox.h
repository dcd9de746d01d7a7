// The toolkit's own error box, for desktops whose system box cannot be relied on: a modal form
// over the active form with the application's title, a stop sign, the whole message wrapped to
// fit, and an OK button. Enter, Space, Escape or a click on OK close it, and the forms beneath
// get back exactly the pixels they had. Internal to the toolkit.
#pragma once

#include "forms/Forms.h"

#include <string>
#include <vector>

class TErrorBox : public TForm {
public:
    // Lays the message out for a box centred on `over` and kept within `stage` (both stage
    // rectangles). Throws Exception when no font can be found to write it.
    TErrorBox(const std::string& title, const std::string& message, const TRect& over,
              const TRect& stage);

    // The lines the message was wrapped into, as the box shows them.
    const std::vector<std::string>& Lines() const { return lines_; }
    // Where the OK button lies in the box.
    TRect OkButton() const { return okButton_; }

private:
    void FormPaint();
    void FormKeyPress(char32_t key);

    std::string title_;
    std::vector<std::string> lines_;
    int lineHeight_ = 0;
    TRect okButton_;
};

// Breaks text into lines no wider than maxWidth as measured: at spaces where it can, inside a
// word that is wider than a line by itself, and at every line break of the text.
std::vector<std::string> WrapText(const std::string& text, int maxWidth,
                                  const std::function<int(const std::string&)>& width);
