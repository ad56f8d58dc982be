// dw-raster-quads OUT.png: the stand-in's picture of the raster quads, for
// the Wine stage to hold the real runtimes' pictures against. Prints each
// quad's cell as "X0,Y0-X1,Y1 NAME".
#include <cstdio>

#include "imaging/picture_files.h"
#include "raster_quads.h"
#include "standin/control.h"

int main(int argc, char** argv) {
  if (argc != 2) {
    std::fprintf(stderr, "usage: dw-raster-quads OUT.png\n");
    return 2;
  }
  IDirect3DDevice9* device = standin::CreateDevice(raster_quads::kWidth, raster_quads::kHeight);
  device->BeginScene();
  const bool drawn = raster_quads::Draw(device);
  device->EndScene();
  imaging::Picture picture;
  picture.width = raster_quads::kWidth;
  picture.height = raster_quads::kHeight;
  const uint32_t* pixels = standin::BackBufferPixels(device);
  picture.argb.assign(pixels, pixels + size_t{picture.width} * picture.height);
  for (uint32_t& pixel : picture.argb) pixel |= 0xFF000000u;
  standin::DestroyDevice(device);
  if (!drawn || !imaging::WritePng(argv[1], picture)) {
    std::fprintf(stderr, "dw-raster-quads: cannot draw or write %s\n", argv[1]);
    return 1;
  }
  for (int i = 0; i < raster_quads::Count(); ++i)
    std::printf("%u,0-%u,%u %s\n", i * raster_quads::kCell, (i + 1) * raster_quads::kCell - 1,
                raster_quads::kHeight - 1, raster_quads::Name(i));
  return 0;
}
