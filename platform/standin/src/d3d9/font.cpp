// ID3DXFont over the bitmap glyph table: each glyph cell is stretched to
// the font's size and every pixel takes the share of it that set cells
// cover, so text stays legible, smooth-edged and independent of any system
// font.
#include <algorithm>
#include <cmath>
#include <cstring>
#include <cwchar>

#include "glyphs.h"
#include "rasterizer.h"
#include "standin/src/objects.h"

namespace standin {

namespace {

// The state the font draws with: its colour blended over the picture by
// its alpha, as an alpha-blending sprite would.
std::array<DWORD, RenderStateCount> TextBlending() {
  std::array<DWORD, RenderStateCount> render = DefaultState(1, 1).render;
  render[D3DRS_ALPHABLENDENABLE] = TRUE;
  render[D3DRS_SRCBLEND] = D3DBLEND_SRCALPHA;
  render[D3DRS_DESTBLEND] = D3DBLEND_INVSRCALPHA;
  return render;
}

// Larger sizes are drawn at this size (pixels), which already exceeds any
// back buffer's height.
constexpr int MaxHeight = 1 << 16;

// Length of the overlap of [a0, a1) and [b0, b1).
float Overlap(float a0, float a1, float b0, float b1) {
  return std::max(0.0f, std::min(a1, b1) - std::max(a0, b0));
}

class Font final : public ID3DXFont, public Counted {
 public:
  Font(Device* device, INT height, UINT width)
      : Counted(Kind::Font),
        device_(device),
        lineHeight_(height == 0 ? GlyphHeight
                                : static_cast<int>(
                                      std::min<int64_t>(std::abs(int64_t{height}), MaxHeight))),
        cellHeight_(static_cast<float>(lineHeight_) / GlyphHeight),
        cellWidth_(width == 0
                       ? cellHeight_
                       : static_cast<float>(std::min<UINT>(width, MaxHeight)) / GlyphAdvance) {}

  HRESULT STDMETHODCALLTYPE QueryInterface(REFIID riid, void** object) override {
    LogCall("ID3DXFont::QueryInterface");
    if (!object) return D3DERR_INVALIDCALL;
    if (IsIid(riid, IID_IUnknown) || IsIid(riid, IID_ID3DXFont)) {
      AddReference();
      *object = static_cast<ID3DXFont*>(this);
      return S_OK;
    }
    *object = nullptr;
    return E_NOINTERFACE;
  }
  ULONG STDMETHODCALLTYPE AddRef() override {
    LogCall("ID3DXFont::AddRef");
    return AddReference();
  }
  ULONG STDMETHODCALLTYPE Release() override {
    LogCall("ID3DXFont::Release");
    return DropReference();
  }
  HRESULT STDMETHODCALLTYPE GetDevice(IDirect3DDevice9** device) override {
    LogCall("ID3DXFont::GetDevice");
    if (!device) return D3DERR_INVALIDCALL;
    QuietCalls quiet;
    device_->AddRef();
    *device = device_;
    return D3D_OK;
  }
  // There is no GDI behind this font: no descriptions, metrics, device
  // context or glyph textures to hand out.
  HRESULT STDMETHODCALLTYPE GetDescA(D3DXFONT_DESCA*) override {
    return Answer("ID3DXFont::GetDescA", D3DERR_INVALIDCALL);
  }
  HRESULT STDMETHODCALLTYPE GetDescW(D3DXFONT_DESCW*) override {
    return Answer("ID3DXFont::GetDescW", D3DERR_INVALIDCALL);
  }
  BOOL STDMETHODCALLTYPE GetTextMetricsA(TEXTMETRICA*) override {
    return Answer("ID3DXFont::GetTextMetricsA", FALSE);
  }
  BOOL STDMETHODCALLTYPE GetTextMetricsW(TEXTMETRICW*) override {
    return Answer("ID3DXFont::GetTextMetricsW", FALSE);
  }
  HDC STDMETHODCALLTYPE GetDC() override { return Answer<HDC>("ID3DXFont::GetDC", nullptr); }
  HRESULT STDMETHODCALLTYPE GetGlyphData(UINT, IDirect3DTexture9** texture, RECT*,
                                         POINT*) override {
    if (texture) *texture = nullptr;
    return Answer("ID3DXFont::GetGlyphData", D3DERR_INVALIDCALL);
  }
  // The glyphs are always at hand, so preloading has nothing to do.
  HRESULT STDMETHODCALLTYPE PreloadCharacters(UINT, UINT) override {
    return Answer("ID3DXFont::PreloadCharacters", D3D_OK);
  }
  HRESULT STDMETHODCALLTYPE PreloadGlyphs(UINT, UINT) override {
    return Answer("ID3DXFont::PreloadGlyphs", D3D_OK);
  }
  HRESULT STDMETHODCALLTYPE PreloadTextA(LPCSTR, INT) override {
    return Answer("ID3DXFont::PreloadTextA", D3D_OK);
  }
  HRESULT STDMETHODCALLTYPE PreloadTextW(const wchar_t*, INT) override {
    return Answer("ID3DXFont::PreloadTextW", D3D_OK);
  }

  INT STDMETHODCALLTYPE DrawTextA(ID3DXSprite* sprite, LPCSTR text, INT count, RECT* rect,
                                  DWORD format, D3DCOLOR color) override {
    std::string s;
    if (text) s.assign(text, count < 0 ? std::strlen(text) : static_cast<size_t>(count));
    Log("ID3DXFont::DrawTextA", sprite, count, rect, format, color, s);
    if (format & DT_CALCRECT) return Measure(s, rect, format);
    return Draw(s, rect, format, color);
  }

  // Characters outside ASCII have no glyph and stay blank.
  INT STDMETHODCALLTYPE DrawTextW(ID3DXSprite* sprite, const wchar_t* text, INT count, RECT* rect,
                                  DWORD format, D3DCOLOR color) override {
    std::string s;
    if (text) {
      const size_t n = count < 0 ? std::wcslen(text) : static_cast<size_t>(count);
      for (size_t i = 0; i < n; ++i) s += text[i] < 0x80 ? static_cast<char>(text[i]) : '\x7f';
    }
    Log("ID3DXFont::DrawTextW", sprite, count, rect, format, color, s);
    if (format & DT_CALCRECT) return Measure(s, rect, format);
    return Draw(s, rect, format, color);
  }

  // A font holds nothing of the default pool.
  HRESULT STDMETHODCALLTYPE OnLostDevice() override {
    return Answer("ID3DXFont::OnLostDevice", D3D_OK);
  }
  HRESULT STDMETHODCALLTYPE OnResetDevice() override {
    return Answer("ID3DXFont::OnResetDevice", D3D_OK);
  }

 private:
  // A call the font has nothing to do for: logged, and answered with
  // `result` alone.
  template <typename Result>
  static Result Answer(const char* name, Result result) {
    LogCall(name);
    return result;
  }

  static void Log(const char* name, ID3DXSprite* sprite, INT count, const RECT* rect, DWORD format,
                  D3DCOLOR color, std::string text) {
    const RECT r = rect ? *rect : RECT{0, 0, 0, 0};
    LogCall(name, {r.left, r.top, r.right, r.bottom, format, color, count, Address(sprite)},
            std::move(text));
  }

  // Where each character of `text` stands, for the drawing and the
  // measuring alike: `place(c, line, column)` for every character but the
  // line breaks. A line feed starts a line unless DT_SINGLELINE; a carriage
  // return takes no place. Returns the height of the text in pixels.
  template <typename Place>
  INT LayOut(const std::string& text, DWORD format, Place place) const {
    int line = 0, column = 0;
    for (char c : text) {
      if (c == '\n' && !(format & DT_SINGLELINE)) {
        ++line;
        column = 0;
      } else if (c != '\r') {
        place(c, line, column++);
      }
    }
    const int64_t lines = text.empty() ? 0 : int64_t{line} + 1;
    return static_cast<INT>(std::min<int64_t>(lines * lineHeight_, INT32_MAX));
  }

  // DT_CALCRECT: the rectangle grows or shrinks from its top-left corner
  // to the text's lines, each glyph a full advance wide; nothing is drawn,
  // in a scene or out of one. Returns the text's height in pixels.
  INT Measure(const std::string& text, RECT* rect, DWORD format) const {
    if (!rect || Dead()) return 0;
    int widest = 0;
    const INT height =
        LayOut(text, format, [&](char, int, int column) { widest = std::max(widest, column + 1); });
    rect->right = rect->left + static_cast<LONG>(std::ceil(widest * GlyphAdvance * cellWidth_));
    rect->bottom = rect->top + height;
    return height;
  }

  // Draws the lines of `text` from the rectangle's top-left corner; returns
  // the height of the text in pixels. Only DT_NOCLIP and DT_SINGLELINE of
  // the format change the drawing. Outside a scene the device draws nothing,
  // and the call fails with 0.
  INT Draw(const std::string& text, const RECT* rect, DWORD format, D3DCOLOR color) {
    if (!rect || Dead() || text.empty() || !device_->InScene()) return 0;
    const D3DVIEWPORT9& vp = device_->State().viewport;
    long clipLeft = std::max<long>(vp.X, 0), clipTop = std::max<long>(vp.Y, 0);
    long clipRight = std::min<long>(static_cast<long>(vp.X) + vp.Width, device_->Width());
    long clipBottom = std::min<long>(static_cast<long>(vp.Y) + vp.Height, device_->Height());
    if (!(format & DT_NOCLIP)) {
      clipLeft = std::max<long>(clipLeft, rect->left);
      clipTop = std::max<long>(clipTop, rect->top);
      clipRight = std::min<long>(clipRight, rect->right);
      clipBottom = std::min<long>(clipBottom, rect->bottom);
    }
    const Clip clip{clipLeft, clipTop, clipRight, clipBottom};

    return LayOut(text, format, [&](char c, int line, int column) {
      const float x = static_cast<float>(rect->left) + column * GlyphAdvance * cellWidth_;
      const float y = static_cast<float>(rect->top) + static_cast<float>(line) * lineHeight_;
      const Glyph* glyph = FindGlyph(c);
      if (glyph && x < clip.right && y < clip.bottom && x + GlyphWidth * cellWidth_ > clip.left &&
          y + GlyphHeight * cellHeight_ > clip.top)
        DrawGlyph(*glyph, x, y, clip, color);
    });
  }

  struct Clip {
    long left, top, right, bottom;
  };

  // The glyph's cells span [x + i × cellWidth, …) × [y + j × cellHeight, …)
  // in pixel-area units, where pixel (px, py) is the unit square at
  // (px, py).
  void DrawGlyph(const Glyph& glyph, float x, float y, const Clip& clip, D3DCOLOR color) {
    static const std::array<DWORD, RenderStateCount> blending = TextBlending();
    const Color ink = Unpack(color);
    const long px0 = std::max<long>(clip.left, static_cast<long>(std::floor(x)));
    const long py0 = std::max<long>(clip.top, static_cast<long>(std::floor(y)));
    const long px1 =
        std::min<long>(clip.right, static_cast<long>(std::ceil(x + GlyphWidth * cellWidth_)));
    const long py1 =
        std::min<long>(clip.bottom, static_cast<long>(std::ceil(y + GlyphHeight * cellHeight_)));
    uint32_t* pixels = device_->Pixels();
    const long stride = static_cast<long>(device_->Width());
    for (long py = py0; py < py1; ++py) {
      const float top = static_cast<float>(py) - y;
      const int row0 = std::max(0, static_cast<int>(std::floor(top / cellHeight_)));
      const int row1 =
          std::min(GlyphHeight - 1, static_cast<int>(std::floor((top + 1) / cellHeight_)));
      for (long px = px0; px < px1; ++px) {
        const float left = static_cast<float>(px) - x;
        const int col0 = std::max(0, static_cast<int>(std::floor(left / cellWidth_)));
        const int col1 =
            std::min(GlyphWidth - 1, static_cast<int>(std::floor((left + 1) / cellWidth_)));
        float coverage = 0;
        for (int row = row0; row <= row1; ++row) {
          const float dy = Overlap(top, top + 1, row * cellHeight_, (row + 1) * cellHeight_);
          for (int col = col0; col <= col1; ++col) {
            if (GlyphPixel(glyph, col, row))
              coverage += dy * Overlap(left, left + 1, col * cellWidth_, (col + 1) * cellWidth_);
          }
        }
        if (coverage <= 0) continue;
        Color source = ink;
        source.a *= std::min(coverage, 1.0f);
        uint32_t& pixel = pixels[py * stride + px];
        pixel = BlendPixel(blending, source, pixel);
      }
    }
  }

  Device* device_;
  int lineHeight_;
  float cellHeight_;
  float cellWidth_;
};

}  // namespace

}  // namespace standin

HRESULT WINAPI D3DXCreateFontA(IDirect3DDevice9* device, INT height, UINT width, UINT weight,
                               UINT mipLevels, BOOL italic, DWORD charSet, DWORD outputPrecision,
                               DWORD quality, DWORD pitchAndFamily, LPCSTR faceName,
                               ID3DXFont** font) {
  standin::LogCall(
      "D3DXCreateFontA",
      {height, width, weight, mipLevels, italic, charSet, outputPrecision, quality, pitchAndFamily},
      faceName ? faceName : "");
  if (!device || !font) return D3DERR_INVALIDCALL;
  *font = nullptr;
  if (standin::InjectedFailure("D3DXCreateFontA")) return E_OUTOFMEMORY;
  *font = new standin::Font(static_cast<standin::Device*>(device), height, width);
  return D3D_OK;
}
