/*
 * Builds two models in memory and lets msx_write turn them into scripts: a tagged box with a
 * textured child, and a box at the coordinate limit.
 */
#include "fuzz/support/seeds.h"
#include "sampledata/kit3d/msx_writer.h"

FUZZ_SEEDS(model_script) {
    using namespace kit3d_data;
    MsxPart part;
    MsxFace paint;
    paint.tag = 3;
    paint.tagged = true;
    msx_add_box(part, -1, -1, -1, 1, 1, 1, paint);
    MsxPart child;
    child.tag = 7;
    child.has_transform = true;
    // An identity matrix, then the offset 2, 0, 0: the child's box spans x 2 to 2.5, clear of the
    // parent's, which ends at 1.
    child.transform = {1, 0, 0, 0, 1, 0, 0, 0, 1, 2, 0, 0};
    MsxFace textured = paint;
    textured.texture = "brick";
    textured.two_sided = true;
    msx_add_box(child, 0, 0, 0, 0.5, 2, 0.5, textured);
    part.children.push_back(child);
    sink.add("box-with-child.msx", msx_write(part));
    MsxPart wide;
    msx_add_box(wide, -32767, -32767, -32767, 32767, 32767, 32767, MsxFace{});
    sink.add("coordinate-limit.msx", msx_write(wide));
}
