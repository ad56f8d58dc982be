/*
 * Boils the device state down to what one triangle's pixels need: a pass mask for each alpha byte
 * and the leading run of enabled texture stages, with the mip levels of bound textures chosen.
 * SpriteStage and MaskStage then recognise the stage set-ups that the faster painting paths can
 * take. UnpackTextures runs after construction, once the texel copy is ruled out, so that linear
 * samples can read floats.
 */
#include "pipeline.h"

#include "sample_form.h"

namespace standin::raster {

namespace {

// D3DCMP_ALWAYS lands in the default, as does a value outside the enumeration.
bool Compare(DWORD func, uint32_t a, uint32_t ref) {
  switch (func) {
    case D3DCMP_NEVER:
      return false;
    case D3DCMP_LESS:
      return a < ref;
    case D3DCMP_EQUAL:
      return a == ref;
    case D3DCMP_LESSEQUAL:
      return a <= ref;
    case D3DCMP_GREATER:
      return a > ref;
    case D3DCMP_NOTEQUAL:
      return a != ref;
    case D3DCMP_GREATEREQUAL:
      return a >= ref;
    default:
      return true;
  }
}

}  // namespace

Pipeline::Pipeline(const DeviceState& state, int texSets,
                   const std::array<TexGradient, MaxTexCoordSets>& gradients)
    : blending_(state.render), factor_(UnpackV(state.render[D3DRS_TEXTUREFACTOR])) {
  const bool alphaTest = state.render[D3DRS_ALPHATESTENABLE] != 0;
  const DWORD alphaFunc = state.render[D3DRS_ALPHAFUNC];
  const uint32_t alphaRef = state.render[D3DRS_ALPHAREF] & 0xff;
  // With D3DCMP_GREATEREQUAL and a reference of 128, entries 0 to 127 become zero and 128 to 255
  // all ones.
  for (uint32_t a = 0; a < 256; ++a)
    passes_[a] = (!alphaTest || Compare(alphaFunc, a, alphaRef)) ? ~0u : 0u;
  for (int i = 0; i < StageCount; ++i) {
    const auto& ts = state.stage[i];
    // Later stages are dropped even if enabled, so stages_ has no gaps and its indices match the
    // device's.
    if (ts[D3DTSS_COLOROP] == D3DTOP_DISABLE) break;
    Stage& s = stages_[count_++];
    s.colorOp = ts[D3DTSS_COLOROP];
    s.alphaOp = ts[D3DTSS_ALPHAOP];
    s.colorArg1 = ts[D3DTSS_COLORARG1];
    s.colorArg2 = ts[D3DTSS_COLORARG2];
    s.alphaArg1 = ts[D3DTSS_ALPHAARG1];
    s.alphaArg2 = ts[D3DTSS_ALPHAARG2];
    s.toTemp = (ts[D3DTSS_RESULTARG] & D3DTA_SELECTMASK) == D3DTA_TEMP;
    s.constant = UnpackV(ts[D3DTSS_CONSTANT]);
    auto reads = [](DWORD arg) { return (arg & D3DTA_SELECTMASK) == D3DTA_TEXTURE; };
    // Alpha arguments count only while the alpha operation is on, since Shade does not evaluate
    // them otherwise.
    s.usesTexture = reads(s.colorArg1) || reads(s.colorArg2) ||
                    (s.alphaOp != D3DTOP_DISABLE && (reads(s.alphaArg1) || reads(s.alphaArg2)));
    const Texture* texture = state.textures[i];
    // A dead texture counts as unbound; its view stays zeroed, so nothing may follow the view's
    // pointers.
    s.hasTexture = texture && !texture->Dead();
    if (s.hasTexture) {
      const auto& sampler = state.sampler[i];
      s.texture.opaque = texture->Format() == D3DFMT_X8R8G8B8 ? 0xff000000u : 0u;
      s.texture.addressU = sampler[D3DSAMP_ADDRESSU];
      s.texture.addressV = sampler[D3DSAMP_ADDRESSV];
      s.texture.border = UnpackV(sampler[D3DSAMP_BORDERCOLOR]);
      // The upper bits hold flags, not an index. Too large an index becomes MaxTexCoordSets, one
      // past the end, for which Shade samples at (0, 0).
      s.texture.set = std::min<unsigned>(ts[D3DTSS_TEXCOORDINDEX] & 0xffff, MaxTexCoordSets);
      // Coordinates the vertices do not carry stay put: no gradient.
      const TexGradient still{};
      ChooseLevels(*texture, sampler,
                   static_cast<int>(s.texture.set) < texSets ? gradients[s.texture.set] : still,
                   s.texture);
    }
  }
}

const Stage* Pipeline::SpriteStage() const {
  if (count_ != 1 && !MaskStage()) return nullptr;
  const Stage& s = stages_[0];
  // Whole arguments are compared, so a complement or alpha-replicate modifier rejects the stage.
  auto product = [](DWORD op, DWORD arg1, DWORD arg2) {
    return op == D3DTOP_MODULATE && ((arg1 == D3DTA_TEXTURE && arg2 == D3DTA_DIFFUSE) ||
                                     (arg1 == D3DTA_DIFFUSE && arg2 == D3DTA_TEXTURE));
  };
  if (s.toTemp || !s.hasTexture || !product(s.colorOp, s.colorArg1, s.colorArg2) ||
      !product(s.alphaOp, s.alphaArg1, s.alphaArg2))
    return nullptr;
  return &s;
}

const Stage* Pipeline::MaskStage() const {
  if (count_ != 2) return nullptr;
  const Stage& s = stages_[1];
  const bool passesColour = (s.colorOp == D3DTOP_SELECTARG2 && s.colorArg2 == D3DTA_CURRENT) ||
                            (s.colorOp == D3DTOP_SELECTARG1 && s.colorArg1 == D3DTA_CURRENT);
  const bool masksAlpha = s.alphaOp == D3DTOP_MODULATE &&
                          ((s.alphaArg1 == D3DTA_TEXTURE && s.alphaArg2 == D3DTA_CURRENT) ||
                           (s.alphaArg1 == D3DTA_CURRENT && s.alphaArg2 == D3DTA_TEXTURE));
  // The sampled path reads both textures at one coordinate pair, hence the demand for equal sets.
  if (s.toTemp || stages_[0].toTemp || !s.hasTexture || !passesColour || !masksAlpha ||
      s.texture.set != stages_[0].texture.set)
    return nullptr;
  return &s;
}

void Pipeline::UnpackTextures() {
  for (int i = 0; i < count_; ++i) {
    TextureView& t = stages_[i].texture;
    if (!stages_[i].hasTexture || t.filter <= D3DTEXF_POINT) continue;
    // Null while the level is locked; sampling then falls back to the texel bytes.
    t.fine.unpacked = Unpacked(*t.fine.source, t.opaque);
    // At weight 0 Sample returns before it reads the coarse level.
    if (t.coarseWeight > 0) t.coarse.unpacked = Unpacked(*t.coarse.source, t.opaque);
  }
}

}  // namespace standin::raster
