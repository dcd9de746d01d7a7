/*
 * Draws bitmaps, pictures, text and filled rectangles onto 32-bit SDL surfaces and manages the
 * pixels behind them. A canvas only borrows its surface, while a bitmap owns one and must point
 * its canvas at it again whenever the surface changes, which Adopt and the moves do. Drawing
 * methods hand the area they touched to MarkChanged, which gathers it until TakeChangedArea
 * collects it. A picture loaded from a JPEG file keeps the compressed bytes: Draw decodes them
 * straight onto the canvas, and the first call of Bitmap() trades them for decoded pixels.
 */
#include "Graphics.h"

#include "Fonts.h"
#include "ImageLoaders.h"
#include "SysUtils.h"

#include <algorithm>
#include <new>
#include <utility>

namespace {

// The pitch counts bytes and may exceed four times the width, so the row offset is added to a byte
// pointer before the cast to pixels. Does no bounds check: y must lie within the surface.
Uint32* Row(SDL_Surface* s, int y) {
    return reinterpret_cast<Uint32*>(static_cast<Uint8*>(s->pixels) +
                                     static_cast<std::ptrdiff_t>(y) * s->pitch);
}

// The part of rect that lies within the surface's clip rectangle.
SDL_Rect ClipToSurface(SDL_Surface* s, const SDL_Rect& rect) {
    SDL_Rect all{}, clipped{};
    SDL_GetClipRect(s, &all);
    // Without an overlap the result has zero size, which callers can test for and which adds
    // nothing to a changed area.
    if (!SDL_IntersectRect(&all, &rect, &clipped))
        return {0, 0, 0, 0};
    return clipped;
}

// Copies from onto to at (x, y) and returns the area of to that was written.
TRect Blit(SDL_Surface* from, const SDL_Rect* fromRect, SDL_Surface* to, int x, int y) {
    // Only the position goes in; after the blit dest holds the area that was copied.
    SDL_Rect dest{x, y, 0, 0};
    BlitCanvas(from, fromRect, to, &dest);
    return FromSdl(dest);
}

// Nearest-neighbour copy of source into dest, leaving out pixels equal to key when keyed;
// returns the area of target that was written.
TRect ScaledCopy(SDL_Surface* source, SDL_Surface* target, const TRect& dest, bool keyed,
                 Uint32 key) {
    if (dest.Width() <= 0 || dest.Height() <= 0 || source->w <= 0 || source->h <= 0)
        return {};
    const SDL_Rect visible =
        ClipToSurface(target, {dest.Left, dest.Top, dest.Width(), dest.Height()});
    if (visible.w <= 0 || visible.h <= 0)
        return {};
    for (int y = visible.y; y < visible.y + visible.h; ++y) {
        // Offsets count from dest, not from the visible part, so clipping never shifts the image.
        // With a source 10 high and a dest 20 high, offset 7 reads row 7 * 10 / 20 = 3. The offset
        // stays below dest's height, so sy stays below the source's, and the 64-bit product cannot
        // overflow.
        const int sy =
            static_cast<int>(static_cast<std::int64_t>(y - dest.Top) * source->h / dest.Height());
        const Uint32* from = Row(source, sy);
        Uint32* to = Row(target, y);
        for (int x = visible.x; x < visible.x + visible.w; ++x) {
            const int sx = static_cast<int>(static_cast<std::int64_t>(x - dest.Left) * source->w /
                                            dest.Width());
            // The top byte carries no colour and can differ between equal colours, so it is
            // dropped before the comparison. A key must therefore have a zero top byte too, as
            // TransparentColor() gives it.
            const Uint32 pixel = from[sx] & 0xFFFFFF;
            if (!keyed || pixel != key)
                to[x] = pixel;
        }
    }
    // The whole visible rectangle is reported, including pixels left out because of the key.
    return FromSdl(visible);
}

// Runs a step of reading or showing the picture name; memory running out on the way is told
// as a message naming it, like any other reason the picture cannot be shown.
template <class Step> decltype(auto) NamingMemory(const std::string& name, Step&& step) {
    // Only std::bad_alloc is translated; other exceptions pass through with their own message. The
    // step's result, if it has one, is handed on unchanged.
    try {
        return step();
    } catch (const std::bad_alloc&) {
        throw EInvalidGraphic(OutOfMemoryMessage(name));
    }
}

} // namespace

// ---- TCanvas -------------------------------------------------------------------------------

int TCanvas::Width() const {
    return surface_ ? surface_->w : 0;
}
int TCanvas::Height() const {
    return surface_ ? surface_->h : 0;
}

// Reading also resets the area, so a caller that drops the result loses track of what was drawn.
TRect TCanvas::TakeChangedArea() {
    return std::exchange(changed_, TRect{});
}

// Keeps one bounding rectangle, not a list: marks at (0, 0, 10, 10) and (90, 90, 100, 100) become
// (0, 0, 100, 100), untouched middle included.
void TCanvas::MarkChanged(const TRect& area) {
    changed_ = UnionRect(changed_, area);
}

void TCanvas::Draw(int x, int y, const TBitmap& bitmap) {
    if (!surface_ || bitmap.Empty())
        return;
    // The target has the bitmap's own size, so the scaling is one to one and ScaledCopy serves
    // only to skip the key colour.
    if (bitmap.Transparent)
        MarkChanged(ScaledCopy(bitmap.Surface(), surface_,
                               {x, y, x + bitmap.Width(), y + bitmap.Height()}, true,
                               bitmap.TransparentColor()));
    else
        MarkChanged(Blit(bitmap.Surface(), nullptr, surface_, x, y));
}

void TCanvas::Draw(int x, int y, const TPicture& picture) {
    // No JPEG bytes means the picture is either decoded already or empty; the bitmap overload
    // handles both.
    if (picture.jpeg_.empty()) {
        Draw(x, y, picture.Bitmap());
        return;
    }
    if (!surface_)
        return;
    // Straight from the file's bytes onto the canvas: no picture-sized copy on the way.
    const SDL_Rect area{x, y, picture.Width(), picture.Height()};
    // Marked before decoding, because a decode that throws halfway may already have written rows
    // to the canvas.
    MarkChanged(FromSdl(ClipToSurface(surface_, area)));
    NamingMemory(picture.name_, [&] {
        DecodeJpegOnto(picture.jpeg_.data(), picture.jpeg_.size(), picture.name_, surface_, {x, y});
    });
}

void TCanvas::DrawClipped(const TRect& clip, const TBitmap& bitmap) {
    if (!surface_ || bitmap.Empty())
        return;
    // A clip of 50x20 and a bitmap of 32x32 give a part of 32x20; nothing is stretched to fill the
    // rest.
    const SDL_Rect part{0, 0, std::min(clip.Width(), bitmap.Width()),
                        std::min(clip.Height(), bitmap.Height())};
    MarkChanged(Blit(bitmap.Surface(), &part, surface_, clip.Left, clip.Top));
}

void TCanvas::StretchDraw(const TRect& dest, const TBitmap& bitmap) {
    if (!surface_ || bitmap.Empty())
        return;
    MarkChanged(ScaledCopy(bitmap.Surface(), surface_, dest, bitmap.Transparent,
                           bitmap.TransparentColor()));
}

void TCanvas::CopyRect(const TRect& dest, const TCanvas& source, const TRect& from) {
    if (!surface_ || !source.surface_)
        return;
    SDL_Rect src{from.Left, from.Top, from.Width(), from.Height()};
    SDL_Rect dst{dest.Left, dest.Top, dest.Width(), dest.Height()};
    if (src.w == dst.w && src.h == dst.h)
        BlitCanvas(source.surface_, &src, surface_, &dst);
    else
        SDL_BlitScaled(source.surface_, &src, surface_, &dst);
    // Both blits cut dst down to what was really copied, so it is read only after them.
    MarkChanged(FromSdl(dst));
}

void TCanvas::FillRect(const TRect& rect) {
    if (!surface_)
        return;
    const SDL_Rect r{rect.Left, rect.Top, rect.Width(), rect.Height()};
    FillCanvasArea(surface_, &r, Brush.Color);
    // The fill itself stops at the clip rectangle, so the mark is cut the same way.
    MarkChanged(FromSdl(ClipToSurface(surface_, r)));
}

void TCanvas::TextOut(int x, int y, const std::string& text) {
    SurfacePtr rendered = RenderText(Font, text);
    if (!rendered || !surface_)
        return;
    // FillRect marks the box itself, and it must run before the blit or it would cover the text.
    if (Brush.Style == TBrushStyle::bsSolid)
        FillRect({x, y, x + rendered->w, y + rendered->h});
    // Blending lets the box, or with a clear brush the old pixels, show through around the
    // letters.
    SDL_SetSurfaceBlendMode(rendered.get(), SDL_BLENDMODE_BLEND);
    MarkChanged(Blit(rendered.get(), nullptr, surface_, x, y));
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
    // The checks come before Row, which would otherwise compute an address outside the pixels.
    if (!surface_ || x < 0 || y < 0 || x >= surface_->w || y >= surface_->h)
        return clBlack;
    return Row(surface_, y)[x] & 0xFFFFFF;
}

void TCanvas::SetPixel(int x, int y, TColor color) {
    if (surface_ && x >= 0 && y >= 0 && x < surface_->w && y < surface_->h) {
        Row(surface_, y)[x] = color & 0xFFFFFF;
        MarkChanged({x, y, x + 1, y + 1});
    }
}

// ---- TBitmap -------------------------------------------------------------------------------

TBitmap::TBitmap() = default;

TBitmap::TBitmap(int width, int height) {
    SetSize(width, height);
}

TBitmap::~TBitmap() {
    GiveBackSurface(surface_);
}

// Brush and font come along with the surface. The other bitmap and its canvas are both detached,
// so the surface is given back once and the old canvas cannot draw on it.
TBitmap::TBitmap(TBitmap&& other) noexcept
    : Transparent(other.Transparent), surface_(other.surface_), canvas_(other.surface_) {
    canvas_.Brush = other.canvas_.Brush;
    canvas_.Font = other.canvas_.Font;
    other.surface_ = nullptr;
    other.canvas_.SetSurface(nullptr);
}

TBitmap& TBitmap::operator=(TBitmap&& other) noexcept {
    // Without this test, assigning a bitmap to itself would give back the very surface it goes on
    // using.
    if (this != &other) {
        GiveBackSurface(surface_);
        surface_ = other.surface_;
        Transparent = other.Transparent;
        canvas_.SetSurface(surface_);
        other.surface_ = nullptr;
        other.canvas_.SetSurface(nullptr);
    }
    return *this;
}

int TBitmap::Width() const {
    return surface_ ? surface_->w : 0;
}
int TBitmap::Height() const {
    return surface_ ? surface_->h : 0;
}

void TBitmap::SetSize(int width, int height) {
    if (width == Width() && height == Height())
        return;
    // A zero or negative side makes the bitmap empty instead of failing.
    if (width <= 0 || height <= 0) {
        Adopt(nullptr);
        return;
    }
    SurfacePtr resized = CreateCanvasSurface(width, height);
    // The fill comes first and the old pixels go over it at the top-left corner. Growing 10x10 to
    // 20x10 leaves the right half in the brush colour; shrinking cuts off the right and bottom.
    FillCanvasArea(resized.get(), nullptr, canvas_.Brush.Color);
    if (surface_)
        SDL_BlitSurface(surface_, nullptr, resized.get(), nullptr);
    // Adopt gives back the old surface, so it must follow the copy from it.
    Adopt(resized.release());
}

// The old surface is given back first, so never pass the one already held. Null leaves the bitmap
// empty.
void TBitmap::Adopt(SDL_Surface* surface) {
    GiveBackSurface(surface_);
    surface_ = surface;
    canvas_.SetSurface(surface_);
}

TColor TBitmap::TransparentColor() const {
    // Drawing on that corner pixel changes which colour is left out from then on.
    return surface_ ? canvas_.Pixel(0, surface_->h - 1) : clBlack;
}

void TBitmap::LoadFromFile(const std::string& path) {
    NamingMemory(path, [&] {
        const std::vector<std::uint8_t> data = ReadWholeFile(path);
        LoadFromMemory(data.data(), data.size(), path);
    });
}

void TBitmap::LoadFromMemory(const std::uint8_t* data, std::size_t size, const std::string& name) {
    // Decoding finishes before Adopt runs, so when it throws the previous image stays.
    Adopt(DecodeBmp(data, size, name).release());
}

// ---- TPicture ------------------------------------------------------------------------------

void TPicture::LoadFromFile(const std::string& path) {
    const std::string ext = ExtractFileExt(path);
    // The extension decides the loader, so an unknown one is refused before reading.
    if (!IsPictureExtension(ext))
        throw EInvalidGraphic("The picture " + path +
                              " cannot be shown: the file name extension \"" + ext +
                              "\" is not a picture format; save it as JPEG.");
    NamingMemory(path, [&] {
        std::vector<std::uint8_t> data = ReadWholeFile(path);
        if (IsJpegExtension(ext)) {
            Clear();
            // Only the headers are read here; damage in the pixel data shows up later, in Draw or
            // Bitmap(), which is why the name is kept. The size must be taken before data is moved
            // away.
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
    // Clearing first means a failed decode leaves the picture empty, not showing the old one. JPEG
    // bytes are decoded at once here, unlike in LoadFromFile.
    Clear();
    bitmap_.Adopt(DecodePicture(data, size, extension, name).release());
    width_ = bitmap_.Width();
    height_ = bitmap_.Height();
}

void TPicture::Clear() {
    bitmap_.Adopt(nullptr);
    jpeg_.clear();
    name_.clear();
    width_ = height_ = 0;
}

const TBitmap& TPicture::Bitmap() const {
    // Decodes once. The bytes are dropped only after success, so a decode that throws leaves them
    // for the next call to try again.
    if (!jpeg_.empty()) {
        bitmap_.Adopt(NamingMemory(name_, [&] {
                          return DecodeJpeg(jpeg_.data(), jpeg_.size(), name_);
                      }).release());
        jpeg_.clear();
    }
    return bitmap_;
}

TBitmap& TPicture::Bitmap() {
    // std::as_const picks the const overload, which does the decoding; without it this method
    // would call itself forever. Casting const away is allowed because this object is not const
    // here.
    return const_cast<TBitmap&>(std::as_const(*this).Bitmap());
}
