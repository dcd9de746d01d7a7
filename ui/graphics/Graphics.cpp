#include "graphics/Graphics.h"

#include "files/SysUtils.h"
#include "graphics/ImageLoaders.h"
#include "graphics/PictureStore.h"
#include "graphics/Surfaces.h"
#include "text/Fonts.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// Nearest-neighbour copy of source into dest, leaving out pixels equal to key when keyed;
// returns the area of target that was written.
TRect ScaledCopy(const TSurface* source, TSurface* target, const TRect& dest, bool keyed,
                 std::uint32_t key) {
    if (dest.Width() <= 0 || dest.Height() <= 0 || source->width <= 0 || source->height <= 0)
        return {};
    const TRect visible = IntersectRect(dest, target->clip);
    if (visible.Empty())
        return {};
    for (int y = visible.Top; y < visible.Bottom; ++y) {
        const int sy = static_cast<int>(static_cast<std::int64_t>(y - dest.Top) * source->height /
                                        dest.Height());
        const std::uint32_t* from = source->Row(sy);
        std::uint32_t* to = target->Row(y);
        for (int x = visible.Left; x < visible.Right; ++x) {
            const int sx = static_cast<int>(static_cast<std::int64_t>(x - dest.Left) *
                                            source->width / dest.Width());
            const std::uint32_t pixel = from[sx] & 0xFFFFFF;
            if (!keyed || pixel != key)
                to[x] = pixel;
        }
    }
    return visible;
}

// Runs a step of reading or showing the picture name; memory running out on the way is told
// as a message naming it, like any other reason the picture cannot be shown.
template <class Step> decltype(auto) NamingMemory(const std::string& name, Step&& step) {
    try {
        return step();
    } catch (const std::bad_alloc&) {
        throw EInvalidGraphic(OutOfMemoryMessage(name));
    }
}

// The pixels a canvas draws on, with a fill put off done; nullptr when its bitmap has none.
TSurface* Pixels(const TCanvas& canvas) {
    return SurfaceAccess::Of(canvas);
}

} // namespace

// ---- TCanvas -------------------------------------------------------------------------------

int TCanvas::Width() const {
    return target_ ? target_->Width() : 0;
}
int TCanvas::Height() const {
    return target_ ? target_->Height() : 0;
}

TRect TCanvas::TakeDrawnArea() {
    return std::exchange(drawn_, TRect{});
}

void TCanvas::MarkDrawn(const TRect& area) {
    drawn_ = UnionRect(drawn_, area);
}

void TCanvas::FillLater(const TRect& area, TColor color) {
    TSurface* const target = target_ ? SurfaceAccess::Unfilled(*target_) : nullptr;
    if (!target)
        return;
    target_->FillLater(area, color);
    MarkDrawn(IntersectRect(area, target->clip));
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    TSurface* const target = Pixels(*this);
    if (!target || bitmap.Empty())
        return;
    if (bitmap.Transparent)
        MarkDrawn(ScaledCopy(SurfaceAccess::Of(bitmap), target,
                             {x, y, x + bitmap.Width(), y + bitmap.Height()}, true,
                             bitmap.TransparentColor()));
    else
        MarkDrawn(BlitCanvas(SurfaceAccess::Of(bitmap), nullptr, target, {x, y}));
}

void TCanvas::Draw(int x, int y, const TPicture& picture) {
    const bool decoded = picture.jpeg_.empty();
    if (decoded && (picture.bitmap_.Empty() || picture.bitmap_.Transparent)) {
        Draw(x, y, picture.Bitmap());
        return;
    }
    TSurface* const target = target_ ? SurfaceAccess::Unfilled(*target_) : nullptr;
    if (!target)
        return;
    // A JPEG, and any picture without a transparent colour, writes every pixel it covers, so a
    // fill put off that lies all under it is not done.
    const TRect covered =
        IntersectRect({x, y, x + picture.Width(), y + picture.Height()}, target->clip);
    std::optional<TBitmap::LaterFill> needless;
    if (target_->laterFill_ && covered.Contains(target_->laterFill_->area))
        needless = std::exchange(target_->laterFill_, std::nullopt);
    else
        target_->FillNow();
    MarkDrawn(covered);
    if (decoded) {
        BlitCanvas(SurfaceAccess::Of(picture.bitmap_), nullptr, target, {x, y});
        return;
    }
    // Straight from the file's bytes onto the canvas: no picture-sized copy on the way.
    int rowsDecoded = 0;
    try {
        NamingMemory(picture.name_, [&] {
            DecodeJpegOnto(picture.jpeg_.data(), picture.jpeg_.size(), picture.name_, target,
                           {x, y}, rowsDecoded);
        });
    } catch (...) {
        // Broken data stops the decode part way: the rows it did not reach get the fill after
        // all, as if it had been done first.
        if (needless) {
            TRect rest = needless->area;
            rest.Top = std::max(rest.Top, y + rowsDecoded);
            if (!rest.Empty())
                target_->FillLater(rest, needless->color);
            target_->FillNow();
        }
        throw;
    }
}

void TCanvas::DrawClipped(const TRect& clip, const TBitmap& bitmap) {
    TSurface* const target = Pixels(*this);
    if (!target || bitmap.Empty())
        return;
    const TRect part{0, 0, std::min(clip.Width(), bitmap.Width()),
                     std::min(clip.Height(), bitmap.Height())};
    MarkDrawn(BlitCanvas(SurfaceAccess::Of(bitmap), &part, target, {clip.Left, clip.Top}));
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& bitmap) {
    TSurface* const target = Pixels(*this);
    if (!target || bitmap.Empty())
        return;
    MarkDrawn(ScaledCopy(SurfaceAccess::Of(bitmap), target, dest, bitmap.Transparent,
                         bitmap.TransparentColor()));
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& from) {
    TSurface* const target = Pixels(*this);
    TSurface* const pixels = Pixels(source);
    if (!target || !pixels)
        return;
    if (from.Width() == dest.Width() && from.Height() == dest.Height()) {
        MarkDrawn(BlitCanvas(pixels, &from, target, {dest.Left, dest.Top}));
        return;
    }
    // Stretched: the part of from inside the source, drawn into dest.
    const TRect inside = IntersectRect(from, pixels->Bounds());
    if (inside.Empty())
        return;
    TSurface part;
    static_cast<PixelRows&>(part) = {pixels->Row(inside.Top) + inside.Left, inside.Width(),
                                     inside.Height(), pixels->pitch};
    MarkDrawn(ScaledCopy(&part, target, dest, false, 0));
}

void TCanvas::FillRect(const TRect& rect) {
    TSurface* const target = Pixels(*this);
    if (!target)
        return;
    MarkDrawn(FillCanvasArea(target, &rect, Brush.Color));
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    TSurface* const target = Pixels(*this);
    const Coverage coverage = RenderText(Font, text);
    if (coverage.width == 0 || !target)
        return;
    if (Brush.Style == TBrushStyle::bsSolid)
        FillRect({x, y, x + coverage.width, y + coverage.height});
    MarkDrawn(BlendCoverage(target, {x, y}, coverage, Font.Color));
}
int TCanvas::TextHeight(const std::string& text) {
    int w = 0, h = 0;
    MeasureText(Font, text, w, h);
    return h;
}

int TCanvas::TextWidth(const std::string& text) {
    int w = 0, h = 0;
    MeasureText(Font, text, w, h);
    return w;
}

TColor TCanvas::Pixel(int x, int y) const {
    TSurface* const target = Pixels(*this);
    if (!target || !target->Bounds().Contains(x, y))
        return clBlack;
    return target->Row(y)[x] & 0xFFFFFF;
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    TSurface* const target = Pixels(*this);
    if (target && target->Bounds().Contains(x, y)) {
        target->Row(y)[x] = color & 0xFFFFFF;
        MarkDrawn({x, y, x + 1, y + 1});
    }
}

namespace {
// The pixels a canvas draws on as they are, for setting their clip rectangle.
TSurface* ClipOf(const TCanvas& canvas) {
    const TBitmap* const bitmap = SurfaceAccess::TargetOf(canvas);
    return bitmap ? SurfaceAccess::Unfilled(*bitmap) : nullptr;
}
} // namespace

CanvasClip::CanvasClip(TCanvas& canvas, const TRect& area) : canvas_(canvas) {
    if (TSurface* const surface = ClipOf(canvas_))
        surface->clip = IntersectRect(area, surface->Bounds());
}

CanvasClip::~CanvasClip() {
    if (TSurface* const surface = ClipOf(canvas_))
        surface->clip = surface->Bounds();
}

// ---- TBitmap -------------------------------------------------------------------------------

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) {
    SetSize(width, height);
}

TBitmap::~TBitmap() = default;

TBitmap::TBitmap(TBitmap&& other) noexcept {
    *this = std::move(other);
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
    if (this != &other) {
        surface_ = std::move(other.surface_);
        laterFill_ = std::exchange(other.laterFill_, std::nullopt);
        Transparent = other.Transparent;
        canvas_.Brush = other.canvas_.Brush;
        canvas_.Font = other.canvas_.Font;
        canvas_.drawn_ = std::exchange(other.canvas_.drawn_, TRect{});
    }
    return *this;
}

int TBitmap::Width() const {
    return surface_ ? surface_->width : 0;
}
int TBitmap::Height() const {
    return surface_ ? surface_->height : 0;
}

void TBitmap::SetSize(int width, int height) {
    if (width == Width() && height == Height())
        return;
    if (width <= 0 || height <= 0) {
        Adopt(nullptr);
        return;
    }
    SurfacePtr resized = CreateCanvasSurface(width, height);
    FillCanvasArea(resized.get(), nullptr, canvas_.Brush.Color);
    FillNow();
    if (surface_)
        BlitCanvas(surface_.get(), nullptr, resized.get(), {0, 0});
    Adopt(std::move(resized));
}

void TBitmap::Adopt(SurfacePtr surface) {
    surface_ = std::move(surface);
    laterFill_.reset();
}

void TBitmap::FillLater(const TRect& area, TColor color) const {
    if (!surface_)
        return;
    const TRect fill = IntersectRect(area, surface_->clip);
    if (fill.Empty())
        return;
    // One fill waits at a time: one of another colour, or neither holding the other, is done.
    if (laterFill_ && (laterFill_->color != color ||
                       !(laterFill_->area.Contains(fill) || fill.Contains(laterFill_->area))))
        FillNow();
    if (!laterFill_ || !laterFill_->area.Contains(fill))
        laterFill_ = LaterFill{fill, color};
}

void TBitmap::FillNow() const {
    if (!laterFill_)
        return;
    const LaterFill fill = *std::exchange(laterFill_, std::nullopt);
    // The area was clipped when the fill was put off; the clip rectangle may differ by now.
    if (surface_)
        FillPixels(*surface_, fill.area, fill.color);
}

TColor TBitmap::TransparentColor() const {
    return surface_ ? canvas_.Pixel(0, Height() - 1) : clBlack;
}

void TBitmap::LoadFromFile(const std::string& path) {
    // A file loaded before is not read again while it stays the version loaded.
    TPictureStore* const store = TPictureStore::Live();
    const std::optional<TFileStamp> stamp = store ? FileStampOf(path) : std::nullopt;
    if (stamp) {
        if (SurfacePtr held = store->HeldBitmap(path, *stamp)) {
            Adopt(std::move(held));
            return;
        }
    }
    NamingMemory(path, [&] {
        const std::vector<std::uint8_t> data = ReadWholeFile(path);
        LoadFromMemory(data.data(), data.size(), path);
    });
    if (stamp && surface_)
        store->HoldBitmap(path, *stamp, *surface_);
}

void TBitmap::LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name) {
    Adopt(DecodeBmp(data, size, name));
}

// ---- TPicture ------------------------------------------------------------------------------

void TPicture::LoadFromFile(const std::string& path) {
    const std::string ext = ExtractFileExt(path);
    // The extension decides the loader, so an unknown one is refused before reading.
    if (!IsPictureExtension(ext))
        throw EInvalidGraphic("The picture " + path +
                              " cannot be shown: the file name extension \"" + ext +
                              "\" is not a picture format; save it as JPEG.");
    TPictureStore* const store = TPictureStore::Live();
    if (std::unique_ptr<TPictureStore::Ahead> ahead = store ? store->TakeAhead(path) : nullptr) {
        // Read ahead: taken while the file is still the version read, as a load now would find.
        const std::optional<TFileStamp> now = FileStampOf(path);
        if (now && SameVersion(*ahead->stamp, *now)) {
            Clear();
            width_ = ahead->size.width;
            height_ = ahead->size.height;
            if (ahead->pixels) {
                SurfaceAccess::Adopt(bitmap_, SurfacePtr(ahead->pixels.release()));
            } else {
                jpeg_ = std::move(ahead->jpeg);
                name_ = path;
            }
            return;
        }
    }
    NamingMemory(path, [&] {
        std::vector<std::uint8_t> data = ReadWholeFile(path);
        if (IsJpegExtension(ext)) {
            Clear();
            const PictureSize size = JpegSize(data.data(), data.size(), path);
            jpeg_ = std::move(data);
            name_ = path;
            width_ = size.width;
            height_ = size.height;
            return;
        }
        LoadFromMemory(data.data(), data.size(), ext, path);
    });
}

void TPicture::LoadFromMemory(const std::uint8_t* data, std::size_t size,
                              const std::string& extension, const std::string& name) {
    Clear();
    SurfaceAccess::Adopt(bitmap_, DecodePicture(data, size, extension, name));
    width_ = bitmap_.Width();
    height_ = bitmap_.Height();
}

void ReadPicturesAhead(const std::vector<std::string>& paths) {
    if (TPictureStore* store = TPictureStore::Live())
        store->ReadAhead(paths);
}

void TPicture::Clear() {
    SurfaceAccess::Adopt(bitmap_, nullptr);
    jpeg_.clear();
    name_.clear();
    width_ = height_ = 0;
}

const TBitmap& TPicture::Bitmap() const {
    if (!jpeg_.empty()) {
        SurfaceAccess::Adopt(bitmap_, NamingMemory(name_, [&] {
                                 return DecodeJpeg(jpeg_.data(), jpeg_.size(), name_);
                             }));
        jpeg_.clear();
    }
    return bitmap_;
}

TBitmap& TPicture::Bitmap() {
    return const_cast<TBitmap&>(std::as_const(*this).Bitmap());
}
