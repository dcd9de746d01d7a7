// The application object: the forms and their stacking order on the stage, the loop, timers,
// modal shows, and the default error handler.
#include "forms/Forms.h"

#include "files/FileWaits.h"
#include "files/SysUtils.h"
#include "forms/ErrorBox.h"
#include "forms/Toolkit.h"
#include "graphics/Surfaces.h"
#include "platform/Heap.h"
#include "platform/Platform.h"
#include "sound/SoundFiles.h"

#include <algorithm>
#include <cstdio>
#include <utility>

TApplication* Application = nullptr;

namespace {

// The real clock: the platform's ticks, and its wait for the next event.
class PlatformClock final : public TClock {
public:
    std::uint32_t Now() const override { return platform::Ticks(); }
    void WaitForEvent(std::uint32_t ms) override { platform::WaitEvent(ms); }
};

PlatformClock realClock;

// Keys held down at once, at most, that the loop keeps for their coming up.
constexpr std::size_t MaxKeysDown = 16;

// Error boxes over error boxes: beyond this many the message goes to standard error.
constexpr int MaxOpenErrorBoxes = 4;

} // namespace

std::uint32_t GetTickCount() {
    return Application ? Application->Ticks() : platform::Ticks();
}

TApplication::TApplication() : toolkit_(std::make_unique<TToolkit>(&Title)), clock_(&realClock) {
    Application = this;
}

TApplication::~TApplication() {
    // The forms go first, while the application they tell of their going is still there; the
    // toolkit's state goes after them, part by part.
    forms_.clear();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize() {
    if (toolkit_->platform)
        return;
    platform::SetHeapPolicy();
    toolkit_->platform.emplace();
    // From now on a folder that does not answer keeps the desktop answered while it is waited
    // for, and a request to end stops the wait.
    SetFolderWaitHook(platform::AskedToEnd);
}

void TApplication::SetIcon(const std::uint8_t* bmp, std::size_t size) {
    icon_.assign(bmp, bmp + size);
}

void TApplication::AddForm(std::unique_ptr<TForm> form) {
    TForm* raw = form.get();
    forms_.push_back(std::move(form));
    raw->Canvas()->Font = raw->Font;
    raw->Canvas()->Brush.Color = raw->Color;
    if (raw->OnCreate)
        Guard([raw] { raw->OnCreate(raw); });
}

void TApplication::FormDestroyed(TForm* form) {
    if (borrower_ == form) {
        borrower_ = nullptr;
        platform::EndLoan();
    }
    std::erase(shown_, form);
    std::erase(modal_, form);
    if (lastPressForm_ == form)
        lastPressForm_ = nullptr;
    if (onTop_ == form)
        onTop_ = nullptr;
    if (keyPressForm_ == form)
        keyPressForm_ = nullptr;
    std::erase_if(keysDown_, [form](const auto& down) { return down.second == form; });
}

void TApplication::TimerCreated(TTimer* timer) {
    timers_.push_back(timer);
}

void TApplication::TimerDestroyed(TTimer* timer) {
    std::erase(timers_, timer);
}

TForm* TApplication::ActiveForm() const {
    if (!modal_.empty())
        return modal_.back();
    return shown_.empty() ? nullptr : shown_.back();
}

// ---- The stage -----------------------------------------------------------------------------

bool TApplication::EnsureStage(const TForm* first) {
    if (platform::StageOpen())
        return true;
    // The stage takes the size of the main form, which the other forms cover exactly.
    const TForm* sizing = MainForm() ? MainForm() : first;
    if (!sizing)
        return false;
    platform::OpenStage(sizing->ClientWidth(), sizing->ClientHeight(), Title, icon_);
    if (startFullScreen_)
        platform::StartFullScreen();
    stageRect_ = {0, 0, sizing->ClientWidth(), sizing->ClientHeight()};
    return true;
}

void TApplication::StartFullScreen() {
    startFullScreen_ = true;
    if (platform::StageOpen())
        platform::StartFullScreen();
}

void TApplication::Lock() {
    locked_ = true;
    platform::Lock();
}

void TApplication::FormShown(TForm* form) {
    std::erase(shown_, form);
    shown_.push_back(form);
    ShowAgain(form->StageRect());
    NoteActiveForm();
    platform::ShowStage();
}

void TApplication::FormHidden(TForm* form) {
    const auto at = std::find(shown_.begin(), shown_.end(), form);
    if (at == shown_.end())
        return;
    // A hidden form paints all of itself when it shows again: it keeps none of the window's
    // pixels meanwhile.
    if (form == borrower_) {
        borrower_ = nullptr;
        platform::EndLoan();
        SurfaceAccess::Adopt(form->pixels_, nullptr);
    }
    const std::size_t below = static_cast<std::size_t>(at - shown_.begin());
    shown_.erase(at);
    NoteActiveForm();
    const TRect area = form->StageRect();
    ShowAgain(area);
    if (form->PutsBackWhatItCovers)
        return;
    // The forms it uncovers repaint where it lay, as on a desktop: from the one just beneath
    // down to the first that lay under all of it.
    for (std::size_t i = below; i-- > 0;) {
        TForm* uncovered = shown_[i];
        const TRect part = IntersectRect(area, uncovered->StageRect());
        if (!part.Empty())
            uncovered->InvalidateRect(part.Offset(-uncovered->Left(), -uncovered->Top()));
        if (uncovered->StageRect().Contains(area))
            break;
    }
}

void TApplication::ShowAgain(const TRect& stageArea) {
    stageToShow_ = UnionRect(stageToShow_, stageArea);
}

void TApplication::PaintAndPresent() {
    // An OnPaint may show or hide forms; the forms shown when painting began are painted.
    const std::vector<TForm*> shown = shown_;
    for (TForm* form : shown) {
        if (form->Visible() && !PaintHidden(form))
            form->PaintNow();
    }
    PresentChanges();
}

bool TApplication::PaintHidden(const TForm* form) const {
    const auto at = std::find(shown_.begin(), shown_.end(), form);
    if (at == shown_.end())
        return false;
    const TRect area =
        IntersectRect(form->toPaint_, {0, 0, form->ClientWidth(), form->ClientHeight()})
            .Offset(form->Left(), form->Top());
    return !area.Empty() && std::any_of(at + 1, shown_.end(), [&](const TForm* above) {
        return above->StageRect().Contains(area);
    });
}

void TApplication::PresentChanges() {
    TRect damage = std::exchange(stageToShow_, TRect{});
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        TForm* form = shown_[i];
        const TRect changed = form->Canvas()->TakeDrawnArea().Offset(form->Left(), form->Top());
        const bool hidden =
            std::any_of(shown_.begin() + static_cast<std::ptrdiff_t>(i) + 1, shown_.end(),
                        [&](const TForm* above) { return above->StageRect().Contains(changed); });
        if (!hidden)
            damage = UnionRect(damage, changed);
    }
    damage = IntersectRect(damage, stageRect_);
    if (!damage.Empty())
        PresentStage(damage);
}

void TApplication::PresentStage(const TRect& area) {
    // The pixels that show in the area, bitmap and place, topmost first: from the topmost form
    // down to the first that covers it all, a form's focus ring right over it.
    std::vector<std::pair<const TBitmap*, TPoint>> showing;
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
        const TForm* form = *it;
        if (form->pixels_.Empty() || IntersectRect(form->StageRect(), area).Empty())
            continue;
        for (auto side = form->ringSides_.rbegin(); side != form->ringSides_.rend(); ++side)
            showing.push_back(
                {&side->pixels, {form->Left() + side->at.X, form->Top() + side->at.Y}});
        showing.push_back({&form->pixels_, {form->Left(), form->Top()}});
        if (form->StageRect().Contains(area))
            break;
    }
    // The window's pixels stay lent while they show the form drawing on them and nothing else.
    if (borrower_ && !(showing.size() == 1 && showing[0].first == &borrower_->pixels_ &&
                       borrower_->StageRect() == stageRect_))
        ReturnWindowPixels();
    std::vector<platform::Layer> layers;
    for (auto it = showing.rbegin(); it != showing.rend(); ++it) {
        if (const TSurface* pixels = SurfaceAccess::Of(*it->first))
            layers.push_back({*pixels, it->second});
    }
    platform::Present(layers, area);
}

bool TApplication::BorrowWindowPixels(TForm* form) {
    if (form->StageRect() != stageRect_ || !form->pixels_.Empty() || form->PutsBackWhatItCovers)
        return false;
    if (borrower_) {
        // A form coming on top of all of the one drawing on the window's pixels takes them over.
        // The one beneath keeps no copy: it lies wholly covered, and paints all of itself again
        // before it shows.
        if (std::find(shown_.begin(), shown_.end(), form) != shown_.end())
            return false;
        TForm* const beneath = std::exchange(borrower_, form);
        SurfaceAccess::Adopt(form->pixels_, SurfaceAccess::Release(beneath->pixels_));
        beneath->Invalidate();
        SurfaceAccess::FillLater(form->pixels_, form->Color);
        return true;
    }
    const std::optional<PixelRows> lent =
        platform::LendWindowPixels([this] { ReturnWindowPixels(); });
    if (!lent)
        return false;
    SurfaceAccess::Adopt(form->pixels_, LendSurface(*lent));
    // The form's colour, until it paints: a paint that covers it all with a picture leaves the
    // fill undone.
    SurfaceAccess::FillLater(form->pixels_, form->Color);
    borrower_ = form;
    return true;
}

void TApplication::ReturnWindowPixels() {
    TForm* const form = std::exchange(borrower_, nullptr);
    platform::EndLoan();
    // A form resized since has pixels of its own already. Without memory for a copy the form
    // has no pixels, and shows nothing, until it is shown again.
    if (form)
        SurfaceAccess::KeepOwnCopy(form->pixels_);
}

void TApplication::SetCursor(TCursor cursor) {
    platform::SetCursor(cursor);
}

// ---- Errors --------------------------------------------------------------------------------

void TApplication::Guard(const std::function<void()>& handler) {
    try {
        handler();
    } catch (const std::exception& e) {
        ShowException(e.what());
    }
}

void TApplication::ShowException(const std::string& message) {
    if (OnException) {
        OnException(message);
        return;
    }
    // The system's box stops the loop while it is open: what the forms hold by now is shown
    // first, so that the box lies over the screen it speaks of.
    if (toolkit_->platform && platform::StageOpen())
        PresentChanges();
    if (toolkit_->platform && platform::ShowSystemErrorBox(Title, message))
        return;
    try {
        if (!toolkit_->platform || openErrorBoxes_ >= MaxOpenErrorBoxes || !EnsureStage(nullptr))
            throw Exception("no window for the message");
        const TForm* over = ActiveForm();
        TErrorBox box(Title, message, over ? over->StageRect() : stageRect_, stageRect_);
        ++openErrorBoxes_;
        box.ShowModal();
        --openErrorBoxes_;
    } catch (const std::exception&) {
        std::fprintf(stderr, "%s: %s\n", Title.c_str(), message.c_str());
    }
}

void TApplication::QueueFailedPaint(const std::string& message) {
    failedPaints_.push_back(message);
}

void TApplication::ShowFailedPaints() {
    // A box's own loop may show the messages queued after this one.
    while (!failedPaints_.empty()) {
        const std::string message = failedPaints_.front();
        failedPaints_.erase(failedPaints_.begin());
        ShowException(message);
    }
}

// ---- The loop ------------------------------------------------------------------------------

std::uint32_t TApplication::Ticks() const {
    return clock_->Now();
}

void TApplication::SetClock(TClock* clock) {
    clock_ = clock ? clock : &realClock;
}

bool TApplication::InnermostModalClosed() const {
    return !modal_.empty() && modal_.back()->modalDone_;
}

void TApplication::NoteActiveForm() {
    TForm* now = ActiveForm();
    if (now == onTop_)
        return;
    // A press held on the form beneath ends there: its release goes to the form now on top.
    if (onTop_)
        Guard([this] { onTop_->ForgetPress(); });
    TForm* const before = onTop_;
    guardOnTop_ = before != nullptr;
    onTop_ = now;
    onTopSince_ = Ticks();
    if (before && before->OnDeactivate)
        Guard([before] { before->OnDeactivate(before); });
    if (now && now == onTop_ && now->OnActivate)
        Guard([now] { now->OnActivate(now); });
}

std::uint32_t TApplication::PressGuardLeft() const {
    const std::uint32_t since = Ticks() - onTopSince_;
    return guardOnTop_ && since < ScreenSettleMs ? ScreenSettleMs - since : 0;
}

void TApplication::Press(TForm* form, int x, int y, int clicks) {
    if (PressGuardLeft() > 0) {
        form->ForgetPress();
        return;
    }
    if (form->MousePreview) {
        form->ForgetPress();
        form->previewPressed_ = true;
        if (form->OnMouseDown)
            Guard([&] { form->OnMouseDown(form, x, y); });
        return;
    }
    // Quick presses in a row pair up as double-clicks only on one control of one form: a press
    // elsewhere, however close in time and place, is a click of its own.
    TControl* control = form->ControlAt(x, y);
    const bool sameTarget = form == lastPressForm_ && control == lastPressControl_;
    pressRun_ = clicks > 1 && sameTarget ? pressRun_ + 1 : 1;
    lastPressForm_ = form;
    lastPressControl_ = control;
    form->HandleMouseDown(control, pressRun_ % 2 == 0);
}

void TApplication::Dispatch(const platform::Event& event) {
    using platform::EventKind;
    TForm* form = ActiveForm();
    switch (event.kind) {
    case EventKind::Quit:
        Terminate();
        return;
    case EventKind::Expose:
        ShowAgain(stageRect_);
        return;
    case EventKind::Close:
        // The window's close ends the game from any screen, as the main form's own close does;
        // a locked game refuses it.
        if (!locked_)
            Terminate();
        return;
    case EventKind::KeyDown:
        if (form)
            KeyDown(form, event);
        return;
    case EventKind::KeyUp:
        KeyUp(event);
        return;
    case EventKind::Key:
        if (form && CharacterActs(form, event.press))
            Guard([&] { form->HandleKeyPress(event.key); });
        return;
    default:
        break;
    }
    if (!form)
        return;
    // The mouse, in the active form's own coordinates; beside the form it reaches nothing.
    const int x = event.at.X - form->Left(), y = event.at.Y - form->Top();
    const bool inside = TRect{0, 0, form->ClientWidth(), form->ClientHeight()}.Contains(x, y);
    switch (event.kind) {
    case EventKind::MouseMove:
        if (inside)
            Guard([&] { form->HandleMouseMove(x, y); });
        else
            SetCursor(TCursor::crDefault);
        break;
    case EventKind::MouseDown:
        if (inside)
            Press(form, x, y, event.clicks);
        break;
    case EventKind::MouseUp:
        Guard([&] { form->HandleMouseUp(x, y); });
        break;
    default:
        break;
    }
}

void TApplication::KeyDown(TForm* form, const platform::Event& event) {
    keyPress_ = event.press;
    keyPressForm_ = nullptr;
    if (PressGuardLeft() > 0)
        return;
    // A key whose coming up was never told is forgotten once many others have gone down.
    if (keysDown_.size() >= MaxKeysDown)
        keysDown_.erase(keysDown_.begin());
    keysDown_.emplace_back(event.press, form);
    TKey key = event.keyCode;
    Guard([&] { form->HandleKeyDown(key, event.shift); });
    if (key != TKey::None)
        keyPressForm_ = form;
}

void TApplication::KeyUp(const platform::Event& event) {
    const auto down = std::find_if(keysDown_.begin(), keysDown_.end(),
                                   [&](const auto& d) { return d.first == event.press; });
    if (down == keysDown_.end())
        return;
    TForm* const form = down->second;
    keysDown_.erase(down);
    Guard([&] { form->HandleKeyUp(event.keyCode, event.shift); });
}

bool TApplication::CharacterActs(const TForm* form, unsigned press) const {
    // Text typed with no key press of its own (an input method's) is a press of its own.
    if (press == 0)
        return PressGuardLeft() == 0;
    // A key whose press brought another form on top types nothing on it.
    return press == keyPress_ && form == keyPressForm_;
}

void TApplication::FireDueTimers() {
    const std::vector<TTimer*> timers = timers_;
    for (TTimer* timer : timers) {
        if (std::find(timers_.begin(), timers_.end(), timer) == timers_.end() || !timer->enabled_)
            continue;
        if (Ticks() - timer->startedAt_ >= timer->Interval) {
            timer->startedAt_ = Ticks();
            if (timer->OnTimer)
                Guard([timer] { timer->OnTimer(timer); });
        }
    }
}

std::int64_t TApplication::MsToNextTimer() const {
    std::int64_t best = -1;
    for (const TTimer* timer : timers_) {
        if (!timer->enabled_)
            continue;
        const std::uint32_t elapsed = Ticks() - timer->startedAt_;
        const std::int64_t left =
            elapsed >= timer->Interval ? 0 : static_cast<std::int64_t>(timer->Interval - elapsed);
        if (best < 0 || left < best)
            best = left;
    }
    return best;
}

void TApplication::ProcessMessages() {
    platform::Event event;
    while (!terminated_ && !InnermostModalClosed() && platform::PollEvent(event)) {
        Dispatch(event);
        PaintAndPresent();
        ShowFailedPaints();
    }
    FireDueTimers();
    PaintAndPresent();
    ShowFailedPaints();
}

void TApplication::WaitMessage(std::uint32_t maxWaitMs) {
    // What is on the screen is up by now: the audio device opens here, not before a frame.
    OpenSoundIfPrepared();
    std::int64_t wait = MsToNextTimer();
    if (wait < 0 || wait > maxWaitMs)
        wait = maxWaitMs;
    clock_->WaitForEvent(static_cast<std::uint32_t>(wait));
}

void TApplication::RunModal(TForm* form) {
    modal_.push_back(form);
    NoteActiveForm();
    while (!terminated_ && !form->modalDone_) {
        ProcessMessages();
        if (terminated_ || form->modalDone_)
            break;
        WaitMessage(UINT32_MAX);
    }
    std::erase(modal_, form);
    NoteActiveForm();
}

void TApplication::Run() {
    if (TForm* main = MainForm()) {
        main->Show();
        // The first frame goes out before the window's first events are looked at.
        PaintAndPresent();
        ShowFailedPaints();
    }
    while (!terminated_) {
        ProcessMessages();
        if (terminated_)
            break;
        WaitMessage(UINT32_MAX);
    }
}
