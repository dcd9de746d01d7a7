// The application object: the forms and their stacking order on the stage, the loop, timers,
// modal shows, and the default error handler.
#include "Forms.h"

#include "ErrorBox.h"
#include "Fonts.h"
#include "Platform.h"
#include "SoundFiles.h"
#include "Surfaces.h"
#include "SysUtils.h"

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

// Error boxes over error boxes: beyond this many the message goes to standard error.
constexpr int MaxOpenErrorBoxes = 4;

} // namespace

std::uint32_t GetTickCount() {
    return Application ? Application->Ticks() : platform::Ticks();
}

TApplication::TApplication() : clock_(&realClock) {
    Application = this;
}

TApplication::~TApplication() {
    while (!forms_.empty())
        forms_.pop_back();
    CloseFonts();
    FreeSpareSurface();
    CloseSoundDevice();
    if (initialized_)
        platform::Stop();
    if (Application == this)
        Application = nullptr;
}

void TApplication::Initialize() {
    platform::Start();
    initialized_ = true;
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
    stageRect_ = {0, 0, sizing->ClientWidth(), sizing->ClientHeight()};
    return true;
}

void TApplication::FormShown(TForm* form) {
    std::erase(shown_, form);
    shown_.push_back(form);
    stageDamage_ = UnionRect(stageDamage_, form->StageRect());
    platform::ShowStage();
}

void TApplication::FormHidden(TForm* form) {
    const auto at = std::find(shown_.begin(), shown_.end(), form);
    if (at == shown_.end())
        return;
    const std::size_t below = static_cast<std::size_t>(at - shown_.begin());
    shown_.erase(at);
    const TRect area = form->StageRect();
    stageDamage_ = UnionRect(stageDamage_, area);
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

void TApplication::PaintAndPresent() {
    // A paint that fails opens an error box, which changes the shown forms meanwhile.
    const std::vector<TForm*> shown = shown_;
    for (TForm* form : shown) {
        if (form->Visible())
            form->PaintNow();
    }
    PresentChanges();
}

void TApplication::PresentChanges() {
    TRect damage = std::exchange(stageDamage_, TRect{});
    for (std::size_t i = 0; i < shown_.size(); ++i) {
        TForm* form = shown_[i];
        const TRect changed = form->TakeChangedArea().Offset(form->Left(), form->Top());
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
    // The forms that show in the area: from the topmost down to the first that covers it all.
    std::vector<platform::Layer> layers;
    for (auto it = shown_.rbegin(); it != shown_.rend(); ++it) {
        const TForm* form = *it;
        if (form->pixels_.Empty() || IntersectRect(form->StageRect(), area).Empty())
            continue;
        layers.push_back({&form->pixels_, {form->Left(), form->Top()}});
        if (form->StageRect().Contains(area))
            break;
    }
    std::reverse(layers.begin(), layers.end());
    platform::Present(layers, area);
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
    if (initialized_ && platform::StageOpen())
        PresentChanges();
    if (initialized_ && platform::ShowSystemErrorBox(Title, message))
        return;
    try {
        if (!initialized_ || openErrorBoxes_ >= MaxOpenErrorBoxes || !EnsureStage(nullptr))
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

void TApplication::Dispatch(const platform::Event& event) {
    using platform::EventKind;
    TForm* form = ActiveForm();
    switch (event.kind) {
    case EventKind::Quit:
        Terminate();
        return;
    case EventKind::Expose:
        stageDamage_ = stageRect_;
        return;
    case EventKind::Close:
        if (form)
            Guard([form] { form->Close(); });
        return;
    case EventKind::Key:
        if (form)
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
            form->HandleMouseDown(x, y, event.clicks);
        break;
    case EventKind::MouseUp:
        if (inside)
            Guard([&] { form->HandleMouseUp(x, y); });
        else
            form->pressed_ = nullptr;
        break;
    default:
        break;
    }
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
    }
    FireDueTimers();
    PaintAndPresent();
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
    while (!terminated_ && !form->modalDone_) {
        ProcessMessages();
        if (terminated_ || form->modalDone_)
            break;
        WaitMessage(UINT32_MAX);
    }
    std::erase(modal_, form);
}

void TApplication::Run() {
    if (TForm* main = MainForm()) {
        main->Show();
        // The first frame goes out before the window's first events are looked at.
        PaintAndPresent();
    }
    while (!terminated_) {
        ProcessMessages();
        if (terminated_)
            break;
        WaitMessage(UINT32_MAX);
    }
}
