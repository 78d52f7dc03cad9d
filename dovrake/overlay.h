// Overlay sprites: pictures copied straight into the camera's raster after
// the scene is drawn, pixel value 0 see-through, clipped to a rectangle.
#pragma once
#include "kits/kit3d/camera.h"
#include "kits/kit3d/raster.h"

namespace dovrake {

struct OverlaySprite {
    kit3d::Raster* raster = nullptr;
    int owned = 0;  // 1 when the sprite destroys its raster with itself
};

struct OverlaySettings {
    int clip_x = 0, clip_y = 0, clip_w = 0, clip_h = 0;
    int depth = 8;
};
extern OverlaySettings overlay;

void overlay_init();
void overlay_clip_set(int x, int y, int w, int h);
OverlaySprite* overlay_load(const char* raster_file, unsigned read_flags);
OverlaySprite* overlay_wrap(kit3d::Raster* raster);
void overlay_free(OverlaySprite* sprite);
void overlay_make_transparent(OverlaySprite* sprite, int column, int row);
// Centred at the fractions fx, fy (16.16) of the viewport's size.
void overlay_draw_at(kit3d::Camera* camera, const OverlaySprite* sprite, kit3d::Fixed fx, kit3d::Fixed fy);
void overlay_draw_clipped(kit3d::Camera* camera, const OverlaySprite* sprite, int x, int y);
void overlay_blit(kit3d::Camera* camera, const OverlaySprite* sprite, int x, int y, int source_x, int source_y,
                  int width, int height);

}  // namespace dovrake
