// The drawing rules of the stand-in device: coverage, texel addressing, mip
// levels, texture stages, alpha test and blending, pixel by pixel.
#include <gtest/gtest.h>

#include <cstring>

#include "graphics_fixture.h"

namespace {

using graphics::Graphics;

class Rasterizer : public Graphics {
 protected:
  // A 1 × 1 texture of `texel` on stage 0, drawn over the pixel (1, 1) of a
  // buffer filled with `background`; returns that pixel.
  uint32_t DrawTexel(uint32_t texel, D3DCOLOR diffuse, uint32_t background) {
    Fill(background);
    IDirect3DTexture9* texture = MakeTexture(1, 1, {texel});
    device->SetTexture(0, texture);
    texture->Release();
    EXPECT_EQ(DrawQuad(1, 1, 2, 2, diffuse), D3D_OK);
    return At(1, 1);
  }
};

TEST_F(Rasterizer, QuadsCoverExactlyThePixelsWhoseCentresTheyContain) {
  struct Case {
    float x0, y0, x1, y1;
    int px0, py0, px1, py1;  // expected [px0, px1) × [py0, py1)
  };
  const Case cases[] = {
      {2, 3, 6, 5, 2, 3, 6, 5},              // integer corners: exactly their pixels
      {1.5f, 1.5f, 3.5f, 3.5f, 2, 2, 4, 4},  // centres 2 and 3 inside
      {1.25f, 0.75f, 3.75f, 2.25f, 2, 1, 4, 3},
      {4.5f, 4.5f, 5.5f, 5.5f, 5, 5, 6, 6},  // one pixel
      {4.6f, 4.6f, 4.9f, 4.9f, 0, 0, 0, 0},  // no centre inside: nothing
      {-3, -2, 2, 1, 0, 0, 2, 1},            // clipped to the buffer
      {14, 14, 40, 40, 14, 14, 16, 16},
  };
  DiffuseOnly();
  for (const Case& c : cases) {
    Fill(0xff000000);
    ASSERT_EQ(DrawQuad(c.x0, c.y0, c.x1, c.y1, 0xffff0000), D3D_OK);
    EXPECT_EQ(Where(0xffff0000), Rect(c.px0, c.py0, c.px1, c.py1))
        << "quad " << c.x0 << "," << c.y0 << " - " << c.x1 << "," << c.y1;
  }
}

TEST_F(Rasterizer, SharedEdgesAreDrawnOnceByTheTopLeftRule) {
  // Additive blending shows any pixel drawn twice: the diagonal inside each
  // quad, and the edges where neighbouring quads meet.
  DiffuseOnly();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_ONE);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_ONE);
  Fill(0xff000000);
  const D3DCOLOR layer = 0xff202020;
  const float edges[] = {0, 3, 7.5f, 11, 16};
  for (int i = 0; i + 1 < 5; ++i)
    for (int j = 0; j + 1 < 5; ++j) DrawQuad(edges[i], edges[j], edges[i + 1], edges[j + 1], layer);
  EXPECT_EQ(Where(layer), Rect(0, 0, 16, 16));
}

TEST_F(Rasterizer, CullingFollowsTheWindingOnScreen) {
  DiffuseOnly();
  auto drawnWith = [&](DWORD cull, bool clockwise) {
    Fill(0xff000000);
    device->SetRenderState(D3DRS_CULLMODE, cull);
    if (clockwise) {
      DrawQuad(2, 2, 6, 6, 0xffffffff);
    } else {
      DrawQuad(6, 2, 2, 6, 0xffffffff);  // mirrored: counter-clockwise
    }
    return At(3, 3) == 0xffffffff;
  };
  EXPECT_TRUE(drawnWith(D3DCULL_CCW, true));
  EXPECT_FALSE(drawnWith(D3DCULL_CCW, false));
  EXPECT_FALSE(drawnWith(D3DCULL_CW, true));
  EXPECT_TRUE(drawnWith(D3DCULL_CW, false));
  EXPECT_TRUE(drawnWith(D3DCULL_NONE, true));
  EXPECT_TRUE(drawnWith(D3DCULL_NONE, false));
}

TEST_F(Rasterizer, TexelCentresLieAtHalfTexelCoordinates) {
  // Black and white texels, stretched over four pixels whose centres fall
  // at u = 1/8, 3/8, 5/8, 7/8.
  IDirect3DTexture9* texture = MakeTexture(2, 1, {0xff000000, 0xffffffff});
  device->SetTexture(0, texture);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  struct Case {
    DWORD filter, address;
    uint32_t grey[4];
  };
  const Case cases[] = {
      {D3DTEXF_POINT, D3DTADDRESS_CLAMP, {0x00, 0x00, 0xff, 0xff}},
      {D3DTEXF_LINEAR, D3DTADDRESS_CLAMP, {0x00, 0x40, 0xbf, 0xff}},
      {D3DTEXF_LINEAR, D3DTADDRESS_WRAP, {0x40, 0x40, 0xbf, 0xbf}},
  };
  for (const Case& c : cases) {
    device->SetSamplerState(0, D3DSAMP_MAGFILTER, c.filter);
    device->SetSamplerState(0, D3DSAMP_MINFILTER, c.filter);
    device->SetSamplerState(0, D3DSAMP_ADDRESSU, c.address);
    device->SetSamplerState(0, D3DSAMP_ADDRESSV, c.address);
    Fill(0xff0000ff);
    DrawQuad(-0.5f, -0.5f, 3.5f, 0.5f, 0xffffffff);
    for (int x = 0; x < 4; ++x) {
      const uint32_t g = c.grey[x];
      EXPECT_EQ(At(x, 0), 0xff000000 | g << 16 | g << 8 | g)
          << "filter " << c.filter << " address " << c.address << " pixel " << x;
    }
  }
  texture->Release();
}

TEST_F(Rasterizer, TextureStagesCombineTheirArguments) {
  const uint32_t texel = 0x80ff8040;
  const D3DCOLOR diffuse = 0xff80ffc0;
  struct Case {
    const char* name;
    DWORD colorOp, colorArg1, colorArg2, alphaOp, alphaArg1, alphaArg2;
    uint32_t expected;
  };
  const Case cases[] = {
      {"modulate", D3DTOP_MODULATE, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_MODULATE, D3DTA_TEXTURE,
       D3DTA_DIFFUSE, 0x80808030},
      {"select texture", D3DTOP_SELECTARG1, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, D3DTA_DIFFUSE, texel},
      {"select diffuse", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG2,
       D3DTA_TEXTURE, D3DTA_DIFFUSE, diffuse},
      {"current is diffuse on stage 0", D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE,
       D3DTOP_SELECTARG1, D3DTA_CURRENT, D3DTA_TEXTURE, diffuse},
      {"complement", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE,
       D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_COMPLEMENT, D3DTA_DIFFUSE, 0x7f007fbf},
      {"alpha replicate", D3DTOP_SELECTARG1, D3DTA_TEXTURE | D3DTA_ALPHAREPLICATE, D3DTA_DIFFUSE,
       D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, 0xff808080},
      {"colour and alpha apart", D3DTOP_SELECTARG2, D3DTA_TEXTURE, D3DTA_DIFFUSE, D3DTOP_SELECTARG1,
       D3DTA_TEXTURE, D3DTA_DIFFUSE, 0x8080ffc0},
  };
  for (const Case& c : cases) {
    device->SetTextureStageState(0, D3DTSS_COLOROP, c.colorOp);
    device->SetTextureStageState(0, D3DTSS_COLORARG1, c.colorArg1);
    device->SetTextureStageState(0, D3DTSS_COLORARG2, c.colorArg2);
    device->SetTextureStageState(0, D3DTSS_ALPHAOP, c.alphaOp);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG1, c.alphaArg1);
    device->SetTextureStageState(0, D3DTSS_ALPHAARG2, c.alphaArg2);
    EXPECT_EQ(DrawTexel(texel, diffuse, 0xff000000), c.expected) << c.name;
  }
}

TEST_F(Rasterizer, ADisabledStageEndsTheCascade) {
  IDirect3DTexture9* tint = MakeTexture(1, 1, {0xff0000ff});
  device->SetTexture(2, tint);
  DiffuseOnly();
  // Stage 2 would replace the colour, but stage 1 is off.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_DISABLE);
  device->SetTextureStageState(2, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(2, D3DTSS_COLORARG1, D3DTA_TEXTURE);
  Fill(0xff000000);
  DrawQuad(0, 0, 2, 2, 0xff00ff00);
  EXPECT_EQ(At(0, 0), 0xff00ff00u);

  // With stage 1 passing the colour on, stage 2 takes effect.
  device->SetTextureStageState(1, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetTextureStageState(1, D3DTSS_COLORARG1, D3DTA_CURRENT);
  DrawQuad(0, 0, 2, 2, 0xff00ff00);
  EXPECT_EQ(At(0, 0), 0xff0000ffu);
  tint->Release();
}

TEST_F(Rasterizer, TwoStagesMultiplyAMaskIntoTheAlpha) {
  // Stage 0: texture × diffuse; stage 1 keeps the colour and multiplies the
  // alpha by its own texture's, read with the same coordinates.
  IDirect3DTexture9* picture = MakeTexture(2, 1, {0xffff0000, 0xffff0000});
  IDirect3DTexture9* mask = MakeTexture(2, 1, {0x00123456, 0x80654321});
  device->SetTexture(0, picture);
  device->SetTexture(1, mask);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_MODULATE);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  MaskOnStageOne();
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  device->SetRenderState(D3DRS_SRCBLEND, D3DBLEND_SRCALPHA);
  device->SetRenderState(D3DRS_DESTBLEND, D3DBLEND_INVSRCALPHA);
  Fill(0xff000000);
  DrawQuad(-0.5f, -0.5f, 1.5f, 0.5f, 0xffffffff);
  EXPECT_EQ(At(0, 0), 0xff000000u);  // mask alpha 0: the background stays
  // Mask alpha 0x80: half the red, alpha 0x80² + 0xff × (1 − 0x80).
  EXPECT_EQ(At(1, 0), 0xbf800000u);
  picture->Release();
  mask->Release();
}

// A 16 × 16 texture with its whole chain of five levels, each level one
// flat grey, drawn over 8 × 8 pixels: the texture-coordinate range sets the
// texels per pixel, and the grey shows the level read.
TEST_F(Rasterizer, TheMipLevelFollowsTheTexelsPerPixel) {
  const uint32_t greys[] = {0x00, 0x80, 0xc0, 0xe0, 0xf0};
  IDirect3DTexture9* texture = nullptr;
  ASSERT_EQ(
      device->CreateTexture(16, 16, 0, 0, D3DFMT_A8R8G8B8, D3DPOOL_MANAGED, &texture, nullptr),
      D3D_OK);
  ASSERT_EQ(texture->GetLevelCount(), 5u);
  for (UINT level = 0; level < 5; ++level) {
    D3DSURFACE_DESC desc{};
    texture->GetLevelDesc(level, &desc);
    D3DLOCKED_RECT locked{};
    ASSERT_EQ(texture->LockRect(level, &locked, nullptr, 0), D3D_OK);
    for (UINT y = 0; y < desc.Height; ++y)
      for (UINT x = 0; x < desc.Width; ++x)
        reinterpret_cast<uint32_t*>(static_cast<uint8_t*>(locked.pBits) + y * locked.Pitch)[x] =
            0xff000000 | greys[level] * 0x010101u;
    texture->UnlockRect(level);
  }
  device->SetTexture(0, texture);
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG1);
  device->SetSamplerState(0, D3DSAMP_MAGFILTER, D3DTEXF_POINT);
  device->SetSamplerState(0, D3DSAMP_MINFILTER, D3DTEXF_POINT);
  struct Case {
    const char* name;
    float uRange, vRange;  // over the 8 pixels: 2 × range texels per pixel
    DWORD mipFilter;
    DWORD maxMipLevel;
    float bias;
    uint32_t grey;
  };
  const Case cases[] = {
      {"one texel per pixel", 0.5f, 0.5f, D3DTEXF_LINEAR, 0, 0, 0x00},
      {"magnified", 0.25f, 0.25f, D3DTEXF_LINEAR, 0, 0, 0x00},
      {"half size, nearest level", 1, 1, D3DTEXF_POINT, 0, 0, 0x80},
      {"quarter size, nearest level", 2, 2, D3DTEXF_POINT, 0, 0, 0xc0},
      {"half size without a mip filter", 1, 1, D3DTEXF_NONE, 0, 0, 0x00},
      {"halfway between levels 0 and 1", 0.70710678f, 0.70710678f, D3DTEXF_LINEAR, 0, 0, 0x40},
      {"halfway between levels 1 and 2", 1.41421356f, 1.41421356f, D3DTEXF_LINEAR, 0, 0, 0xa0},
      {"the more shrunken axis decides", 1, 2, D3DTEXF_POINT, 0, 0, 0xc0},
      {"past the smallest level", 64, 64, D3DTEXF_LINEAR, 0, 0, 0xf0},
      {"MAXMIPLEVEL skips detailed levels", 0.5f, 0.5f, D3DTEXF_LINEAR, 1, 0, 0x80},
      {"a bias of one level", 0.5f, 0.5f, D3DTEXF_POINT, 0, 1, 0x80},
  };
  for (const Case& c : cases) {
    device->SetSamplerState(0, D3DSAMP_MIPFILTER, c.mipFilter);
    device->SetSamplerState(0, D3DSAMP_MAXMIPLEVEL, c.maxMipLevel);
    DWORD bias;
    std::memcpy(&bias, &c.bias, sizeof bias);
    device->SetSamplerState(0, D3DSAMP_MIPMAPLODBIAS, bias);
    Fill(0xff0000ff);
    DrawQuad(0, 0, 8, 8, 0xffffffff, 0, 0, c.uRange, c.vRange);
    EXPECT_EQ(At(4, 4), 0xff000000 | c.grey * 0x010101u) << c.name;
  }
  device->SetTexture(0, nullptr);
  texture->Release();
}

TEST_F(Rasterizer, AlphaTestDropsPixelsBeforeBlending) {
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, TRUE);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_GREATER);
  device->SetRenderState(D3DRS_ALPHAREF, 0x80);
  EXPECT_EQ(DrawTexel(0xffffffff, 0x80ff0000, 0xff000000), 0xff000000u);
  EXPECT_EQ(DrawTexel(0xffffffff, 0x81ff0000, 0xff000000), 0x81ff0000u);
  device->SetRenderState(D3DRS_ALPHAFUNC, D3DCMP_LESSEQUAL);
  EXPECT_EQ(DrawTexel(0xffffffff, 0x80ff0000, 0xff000000), 0x80ff0000u);
  device->SetRenderState(D3DRS_ALPHATESTENABLE, FALSE);
  EXPECT_EQ(DrawTexel(0xffffffff, 0x81ff0000, 0xff000000), 0x81ff0000u);
}

TEST_F(Rasterizer, BlendFactorsWeighSourceAndDestination) {
  // Source: the diffuse colour; destination 0xff204080.
  device->SetTextureStageState(0, D3DTSS_COLOROP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_ALPHAOP, D3DTOP_SELECTARG2);
  device->SetTextureStageState(0, D3DTSS_ALPHAARG2, D3DTA_DIFFUSE);
  device->SetRenderState(D3DRS_ALPHABLENDENABLE, TRUE);
  struct Case {
    DWORD src, dest;
    D3DCOLOR source;
    uint32_t expected;
  };
  const Case cases[] = {
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCALPHA, 0x80ff0000, 0xbf902040},
      // Screen blend of an opaque source: source + destination × (1 − source).
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCCOLOR, 0xffff8000, 0xffffa080},
      {D3DBLEND_SRCALPHA, D3DBLEND_INVSRCCOLOR, 0x80ff8000, 0xbf806080},
      {D3DBLEND_ONE, D3DBLEND_ZERO, 0x80ff8000, 0x80ff8000},
      {D3DBLEND_ZERO, D3DBLEND_ONE, 0x80ff8000, 0xff204080},
      {D3DBLEND_ONE, D3DBLEND_ONE, 0x10f0f0f0, 0xffffffff},
      {D3DBLEND_DESTCOLOR, D3DBLEND_ZERO, 0xffff8000, 0xff202000},
      {D3DBLEND_SRCCOLOR, D3DBLEND_ZERO, 0xffff8000, 0xffff4000},
      {D3DBLEND_INVDESTCOLOR, D3DBLEND_ZERO, 0xffffffff, 0x00dfbf7f},
      {D3DBLEND_INVDESTALPHA, D3DBLEND_DESTALPHA, 0xffffffff, 0xff204080},
  };
  for (const Case& c : cases) {
    device->SetRenderState(D3DRS_SRCBLEND, c.src);
    device->SetRenderState(D3DRS_DESTBLEND, c.dest);
    EXPECT_EQ(DrawTexel(0xffffffff, c.source, 0xff204080), c.expected)
        << "src " << c.src << " dest " << c.dest << " source " << std::hex << c.source;
  }
}

TEST_F(Rasterizer, DrawingStaysInsideTheViewport) {
  DiffuseOnly();
  Fill(0xff000000);
  D3DVIEWPORT9 viewport{4, 2, 6, 5, 0, 1};
  ASSERT_EQ(device->SetViewport(&viewport), D3D_OK);
  DrawQuad(0, 0, 16, 16, 0xffffffff);
  EXPECT_EQ(Where(0xffffffff), Rect(4, 2, 10, 7));

  // Clearing keeps to the viewport as well.
  device->Clear(0, nullptr, D3DCLEAR_TARGET, 0xff00ff00, 1.0f, 0);
  EXPECT_EQ(Where(0xff00ff00), Rect(4, 2, 10, 7));
  EXPECT_EQ(At(0, 0), 0xff000000u);

  D3DVIEWPORT9 outside{10, 10, 7, 1, 0, 1};
  EXPECT_EQ(device->SetViewport(&outside), D3DERR_INVALIDCALL);
}

TEST_F(Rasterizer, FarAwayAndDegenerateGeometryDrawsNothingAndDoesNotFail) {
  DiffuseOnly();
  Fill(0xff000000);
  const float huge = 1e30f;
  EXPECT_EQ(DrawQuad(-huge, -huge, -huge / 2, -huge / 2, 0xffffffff), D3D_OK);
  EXPECT_EQ(DrawQuad(3, 3, 3, 9, 0xffffffff), D3D_OK);  // no area
  EXPECT_EQ(Where(0xffffffff), Rect(0, 0, 0, 0));
  // A quad far larger than the buffer fills it.
  EXPECT_EQ(DrawQuad(-huge, -huge, huge, huge, 0xffffffff), D3D_OK);
  EXPECT_EQ(Where(0xffffffff), Rect(0, 0, 16, 16));
}

TEST_F(Rasterizer, StripsListsAndFansShareTheWindingOfTheirFirstTriangle) {
  DiffuseOnly();  // culling stays counter-clockwise
  const D3DCOLOR white = 0xffffffff;
  const graphics::Vertex strip[6] = {{0, 0, 0, 1, white, 0, 0}, {2, 0, 0, 1, white, 0, 0},
                                     {0, 2, 0, 1, white, 0, 0}, {2, 2, 0, 1, white, 0, 0},
                                     {0, 4, 0, 1, white, 0, 0}, {2, 4, 0, 1, white, 0, 0}};
  const graphics::Vertex list[6] = {strip[0], strip[1], strip[3], strip[0], strip[3], strip[2]};
  device->SetFVF(graphics::VertexFvf);
  Fill(0xff000000);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLESTRIP, 4, strip, sizeof(graphics::Vertex)),
            D3D_OK);
  EXPECT_EQ(Where(white), Rect(0, 0, 2, 4));
  Fill(0xff000000);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 2, list, sizeof(graphics::Vertex)), D3D_OK);
  EXPECT_EQ(Where(white), Rect(0, 0, 2, 2));
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_LINELIST, 1, list, sizeof(graphics::Vertex)),
            D3DERR_INVALIDCALL);
  EXPECT_EQ(device->DrawPrimitiveUP(D3DPT_TRIANGLELIST, 1, list, 8), D3DERR_INVALIDCALL);
}

}  // namespace
