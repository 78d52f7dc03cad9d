/*
 * Tests the model script reader and the clump functions that work on what it builds. Most tests
 * write a script into the test's files with put, read it back through clump_read and inspect the
 * tree; others call the parser directly on text, or build a clump through the modelling calls.
 * sample_model supplies the three-part hierarchy that several of them share. Vertex numbers passed
 * to the clump and modelling calls count from 1, whereas the polygons and vertex lists inside a
 * clump are indexed from 0.
 */
#include <gtest/gtest.h>

#include <cmath>
#include <limits>

#include "kits/kit3d/clump.h"
#include "kits/kit3d/device.h"
#include "kits/kit3d/error.h"
#include "kits/kit3d/model_script.h"
#include "kits/kit3d/modelling.h"
#include "kits/kit3d/test_support.h"
#include "kits/kit3d/texture.h"

namespace kit3d {
namespace {

using kit3d_data::MsxFace;
using kit3d_data::MsxPart;

// A street-like hierarchy: a root with a tagged door polygon, a child part
// with a tagged light polygon, and a grandchild.
MsxPart sample_model() {
    MsxPart root;
    root.tag = 0;
    // Gives (0,0), (1,0), (0,1) and (1,1), in that order, all at z = 0.
    for (int i = 0; i < 4; ++i) root.vertices.push_back({double(i % 2), double(i / 2), 0});
    MsxFace door;
    // Vertex 4 comes before 3 so that the outline goes round the square instead of crossing
    // itself.
    door.vertices = {1, 2, 4, 3};
    door.tagged = true;
    door.tag = 1;
    door.r = 0.5;
    root.faces.push_back(door);
    MsxPart arm;
    arm.tag = 7;
    kit3d_data::msx_add_box(arm, 0, 0, 0, 1, 2, 3, MsxFace{});
    arm.faces[2].tagged = true;
    arm.faces[2].tag = 2;
    MsxPart hand;
    hand.tag = 9;
    hand.has_transform = true;
    // Three identity axis rows followed by the translation (0.5, 2, -1).
    hand.transform = {1, 0, 0, 0, 1, 0, 0, 0, 1, 0.5, 2, -1};
    // push_back takes a copy, so hand must be complete before it goes into arm, and arm before it
    // goes into root.
    arm.children.push_back(hand);
    root.children.push_back(arm);
    return root;
}

struct ModelScriptTest : KitTest {};

TEST_F(ModelScriptTest, ReaderFindsTagsPolygonsAndVertices) {
    put("street.msx", kit3d_data::msx_write(sample_model()));
    Clump* c = clump_read("street");  // the extension is added
    ASSERT_NE(c, nullptr) << last_error();
    EXPECT_EQ(c->tag, 0);
    Clump* arm = clump_find_tag(c, 7);
    ASSERT_NE(arm, nullptr);
    Clump* hand = clump_find_tag(c, 9);
    ASSERT_NE(hand, nullptr);
    EXPECT_EQ(hand->parent, arm);
    // Row 3 is the translation, so this shows that the twelve script values land in the right
    // rows.
    EXPECT_EQ(matrix_row(&hand->transform, 3), (Vector{fixed_one / 2, 2 * fixed_one, -fixed_one}));
    EXPECT_EQ(clump_find_tag(c, 8), nullptr);

    Polygon* door = clump_polygon_by_tag(c, 1);
    ASSERT_NE(door, nullptr);
    EXPECT_EQ(door->owner, c);
    EXPECT_EQ(door->colour.r, fixed_one / 2);
    Polygon* light = clump_polygon_by_tag(c, 2);
    ASSERT_NE(light, nullptr);
    EXPECT_EQ(light->owner, arm);
    EXPECT_EQ(clump_polygon_by_tag(c, 3), nullptr);

    Vector v;
    // Number 4 is the last vertex, (1, 1, 0); 5 and 0 lie just outside the range on either side.
    ASSERT_TRUE(clump_vertex(c, 4, &v));
    EXPECT_EQ(v, (Vector{fixed_one, fixed_one, 0}));
    EXPECT_FALSE(clump_vertex(c, 5, &v));
    EXPECT_FALSE(clump_vertex(c, 0, &v));
    // The box's front face points along +z.
    EXPECT_EQ(arm->polygons[0].normal, (Vector{0, 0, fixed_one}));
}

TEST_F(ModelScriptTest, MalformedScriptsAreRefusedWithTheScriptError) {
    // One faulty script with the line the parser should report, plus the error and file name that
    // clump_read should leave behind.
    struct Case {
        const char* what;
        const char* text;
        int line;
        int error = error_script;
        const char* file = "bad.msx";  // the file last_error_file names
    };
    const Case cases[] = {
        {"no header", "part 0\nend\n", 1},
        {"wrong version", "msx 2\npart 0\nend\n", 1},
        {"empty", "", 0},
        {"no part", "msx 1\n# nothing\n", 0},
        {"unended part", "msx 1\npart 0\nvertex 0 0 0\n", 0},
        {"two roots", "msx 1\npart 0\nend\npart 1\nend\n", 4},
        {"statement outside a part", "msx 1\nvertex 0 0 0\n", 2},
        {"unknown statement", "msx 1\npart 0\nwobble 3\nend\n", 3},
        {"vertex number past the vertices", "msx 1\npart 0\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\npolygon 1 2 4\nend\n", 6},
        {"vertex number zero", "msx 1\npart 0\nvertex 0 0 0\nvertex 1 0 0\nvertex 1 1 0\npolygon 0 1 2\nend\n", 6},
        {"two-cornered polygon", "msx 1\npart 0\nvertex 0 0 0\nvertex 1 0 0\npolygon 1 2\nend\n", 5},
        {"bad number", "msx 1\npart 0\nvertex 0 0x1 0\nend\n", 3},
        {"colour out of range", "msx 1\npart 0\ncolour 1 2 0\nend\n", 3},
        {"trailing words", "msx 1\npart 0 extra\nend\n", 2},
        {"coordinate too large", "msx 1\npart 0\nvertex 40000 0 0\nend\n", 3},
        // The script is sound: the texture it names is the file the error is about.
        {"missing texture", "msx 1\npart 0\ntexture nowhere\nend\n", 3, error_access, "nowhere"},
        {"negative tag", "msx 1\npart -1\nend\n", 2},
        {"end without part", "msx 1\npart 0\nend\nend\n", 4},
    };
    for (const Case& c : cases) {
        SCOPED_TRACE(c.what);
        ScriptError e;
        EXPECT_EQ(model_script_parse(c.text, &e), nullptr);
        EXPECT_EQ(e.line, c.line) << e.message;
        put("bad.msx", c.text);
        // Clears what the direct parse above may have left, so that the error checked below comes
        // from clump_read.
        set_error(error_none);
        EXPECT_EQ(clump_read("bad.msx"), nullptr);
        EXPECT_EQ(last_error(), c.error);
        // Searches for the name within the reported one, so a full path is accepted as well.
        EXPECT_NE(std::string(last_error_file()).find(c.file), std::string::npos) << last_error_file();
    }
    // The comment line is 302 characters long, over the limit of 255, so even text that would be
    // ignored is refused. The null error pointer must be accepted too.
    std::string long_line = "msx 1\npart 0\n# " + std::string(300, 'x') + "\nend\n";
    EXPECT_EQ(model_script_parse(long_line, nullptr), nullptr);
}

TEST_F(ModelScriptTest, MissingFileIsAnAccessError) {
    EXPECT_EQ(clump_read("absent.msx"), nullptr);
    EXPECT_EQ(last_error(), error_access);
}

TEST_F(ModelScriptTest, ShapePathsAreSearchedInOrder) {
    std::filesystem::create_directories(c / "SCRIPTS");
    MsxPart a, b;
    a.tag = 1;
    b.tag = 2;
    put("SCRIPTS/thing.msx", kit3d_data::msx_write(a));
    put("thing.msx", kit3d_data::msx_write(b));
    // Mode 2 adds a folder after those already there, so SCRIPTS is searched before "." and its
    // file with tag 1 is found.
    ASSERT_TRUE(shape_path_add("SCRIPTS", 2));
    ASSERT_TRUE(shape_path_add(".", 2));
    Clump* c = clump_read("thing.msx");
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->tag, 1);
    ASSERT_TRUE(shape_path_add(".", 1));  // first now
    EXPECT_EQ(clump_read("thing.msx")->tag, 2);
    // An empty folder name and a mode other than 1 or 2 are both refused.
    EXPECT_FALSE(shape_path_add("", 2));
    EXPECT_FALSE(shape_path_add("X", 3));
}

TEST_F(ModelScriptTest, AttributesAreScopedToTheirPart) {
    // Polygon 5 is made before the child changes anything, 6 after it, and 7 once the child has
    // ended, so the three show inheritance, change and return.
    const char* text =
        "msx 1\n"
        "part 0\n"
        "  colour 1 0 0\n"
        "  vertex 0 0 0\n  vertex 1 0 0\n  vertex 0 1 0\n"
        "  part 1\n"
        "    vertex 0 0 0\n    vertex 1 0 0\n    vertex 0 1 0\n"
        "    polygon 1 2 3 tag 5\n"
        "    colour 0 1 0\n    shading flat\n    sides 2\n"
        "    polygon 3 2 1 tag 6\n"
        "  end\n"
        "  polygon 1 2 3 tag 7\n"
        "end\n";
    // The parser's result is owned by this unique_ptr, so the polygon pointers below last only as
    // long as c does.
    auto c = model_script_parse(text, nullptr);
    ASSERT_NE(c, nullptr);
    Polygon* p5 = clump_polygon_by_tag(c.get(), 5);
    Polygon* p6 = clump_polygon_by_tag(c.get(), 6);
    Polygon* p7 = clump_polygon_by_tag(c.get(), 7);
    EXPECT_EQ(p5->colour.r, fixed_one);  // inherited from the parent
    EXPECT_EQ(p6->colour.g, fixed_one);
    EXPECT_EQ(p6->shading, shading_flat);
    EXPECT_TRUE(p6->two_sided);
    EXPECT_EQ(p7->colour.r, fixed_one);  // the child's changes end with it
    EXPECT_EQ(p7->colour.g, 0);
    EXPECT_EQ(p7->shading, shading_lit);
}

TEST_F(ModelScriptTest, TexturesAreFoundAndShared) {
    kit3d_data::IndexedPicture pic;
    pic.width = 4;
    pic.height = 4;
    pic.frames = 3;
    // 4 x 4 pixels for each of 3 frames makes 48.
    pic.pixels.assign(48, 9);
    put("bbleft.ras", kit3d_data::ras_write(pic));
    MsxPart p;
    MsxFace f;
    f.texture = "bbleft";
    kit3d_data::msx_add_box(p, 0, 0, 0, 1, 1, 1, f);
    put("board.msx", kit3d_data::msx_write(p));
    Clump* a = clump_read("board.msx");
    Clump* b = clump_read("board.msx");
    ASSERT_TRUE(a && b);
    // Asking in capitals must give the very texture that both clumps hold, which shows that case
    // is ignored and that reading the script twice shares one texture.
    Texture* t = texture_find("BBLEFT");
    ASSERT_NE(t, nullptr);
    EXPECT_EQ(a->polygons[0].texture, t);
    EXPECT_EQ(b->polygons[5].texture, t);
    EXPECT_EQ(texture_frame_count(t), 3);
}

TEST_F(ModelScriptTest, DuplicatesAreDeepCopies) {
    put("street.msx", kit3d_data::msx_write(sample_model()));
    Clump* c = clump_read("street.msx");
    int marker = 0;
    clump_set_user_data(c, &marker);
    Clump* d = clump_duplicate(c);
    ASSERT_NE(d, nullptr);
    // User data is carried over as the same pointer; what it points to is not copied.
    EXPECT_EQ(clump_user_data(d), &marker);
    Vector moved{5 * fixed_one, 0, 0};
    // Moves vertex 1 of the copy only; in the original it must stay at the origin.
    ASSERT_TRUE(clump_set_vertices(d, 1, 1, &moved));
    Vector v;
    clump_vertex(c, 1, &v);
    EXPECT_EQ(v, Vector{});
    // The polygon's owner must be the part inside the copy, not the one in the original tree.
    EXPECT_EQ(clump_polygon_by_tag(d, 2)->owner, clump_find_tag(d, 7));
    // Two vertices starting at number 4 would run past the end of the four, so the whole call is
    // refused.
    EXPECT_FALSE(clump_set_vertices(d, 4, 2, &moved));  // past the last vertex
    clump_destroy(c);
    clump_destroy(d);
    clump_destroy(d);  // refused, not freed twice
    EXPECT_EQ(last_error(), error_bad_value);
}

TEST_F(ModelScriptTest, VertexRefreshFollowsMovedVertices) {
    put("street.msx", kit3d_data::msx_write(sample_model()));
    Clump* c = clump_read("street.msx");
    Fixed r0 = c->radius;
    Vector far{10 * fixed_one, 0, 0};
    clump_set_vertices(c, 2, 1, &far);
    EXPECT_EQ(c->radius, r0);  // not an editable clump: bounds wait for the refresh
    clump_refresh(c);
    // The corners now span 10 units along x, so any sphere that holds them has a radius of at
    // least 5.
    EXPECT_GT(c->radius, 4 * fixed_one);
    // With this hint, setting vertices updates the bounds at once, and the check below needs no
    // clump_refresh.
    clump_set_hints(c, hint_editable);
    Vector back{fixed_one, 0, 0};
    clump_set_vertices(c, 2, 1, &back);
    EXPECT_LT(c->radius, 2 * fixed_one);
}

// Models inside the coordinate limit keep a radius that holds them, however
// far their corners lie apart.
TEST_F(ModelScriptTest, BoundsHoldModelsUpToTheCoordinateLimit) {
    struct Case {
        double lo, hi;  // the corners of a box, on each axis
    };
    // The larger boxes sit at the edges of 16.16: 32768 across is just more than a Fixed can hold,
    // a half size of 18918 has a half diagonal of about 32767, and the last box has one of about
    // 56754, which does not fit.
    const Case cases[] = {{-1, 1}, {0, 32767}, {-16384, 16384}, {-18918, 18918}, {-32767, 32767}};
    for (const Case& t : cases) {
        SCOPED_TRACE(t.hi);
        kit3d_data::MsxPart part;
        kit3d_data::msx_add_box(part, t.lo, t.lo, t.lo, t.hi, t.hi, t.hi, kit3d_data::MsxFace{});
        put("box.msx", kit3d_data::msx_write(part));
        Clump* c = clump_read("box.msx");
        ASSERT_NE(c, nullptr);
        double half_diagonal = (t.hi - t.lo) / 2 * std::sqrt(3.0);
        double most = fixed_to_double(std::numeric_limits<Fixed>::max());
        // When the true half diagonal cannot be represented, the largest Fixed is what the radius
        // must reach.
        EXPECT_GE(fixed_to_double(c->radius), std::min(half_diagonal, most));
        clump_destroy(c);
    }
}

TEST_F(ModelScriptTest, ModellingBuildsQuadrilaterals) {
    ASSERT_TRUE(modelling_begin());
    // Three pairs of points at one height, spaced along z; the two quads share the middle pair.
    const double pts[][3] = {{-2, 3.1, -0.5}, {2, 3.1, -0.5}, {-2, 3.1, 4.5}, {2, 3.1, 4.5}, {-2, 3.1, 9.0}, {2, 3.1, 9.0}};
    for (auto& p : pts) modelling_vertex(fixed_from_double(p[0]), fixed_from_double(p[1]), fixed_from_double(p[2]));
    EXPECT_TRUE(modelling_quad(1, 3, 4, 2));
    EXPECT_TRUE(modelling_quad(3, 5, 6, 4));
    Clump* c = modelling_end();
    ASSERT_NE(c, nullptr);
    EXPECT_EQ(c->polygons.size(), 2u);
    // The quad was given as 3, 5, 6, 4 counted from 1, and is stored counted from 0.
    EXPECT_EQ(c->polygons[1].vertices, (std::vector<int>{2, 4, 5, 3}));
    EXPECT_EQ(modelling_end(), nullptr);  // nothing begun

    modelling_begin();
    modelling_vertex(0, 0, 0);
    // Only one vertex exists, so the quad is refused, and ending the model then gives null.
    EXPECT_FALSE(modelling_quad(1, 2, 3, 4));
    EXPECT_EQ(modelling_end(), nullptr);
}

TEST_F(ModelScriptTest, TransformsCombineIntoTheWorldMatrix) {
    put("street.msx", kit3d_data::msx_write(sample_model()));
    Clump* c = clump_read("street.msx");
    Clump* hand = clump_find_tag(c, 9);
    Matrix t;
    matrix_translate(&t, 0, 0, 10 * fixed_one, combine_replace);
    clump_transform(c, &t, combine_replace);
    Matrix s;
    matrix_scale(&s, 2 * fixed_one, 2 * fixed_one, 2 * fixed_one, combine_replace);
    clump_joint_transform(hand, &s, combine_replace);
    Matrix w;
    clump_world_matrix(hand, &w);
    // Scaled by the joint, placed by its transform, then by the root's.
    Vector p = matrix_transform_point(&w, {fixed_one, 0, 0});
    // The joint scales (1, 0, 0) to (2, 0, 0), the hand's own transform moves it to (2.5, 2, -1),
    // and the root's adds 10 to z, giving (2.5, 2, 9). Applying the scale after the translation
    // would have doubled the offset as well.
    EXPECT_EQ(p, (Vector{2 * fixed_one + fixed_one / 2, 2 * fixed_one, 9 * fixed_one}));
    int count = 0;
    clump_for_all_clumps(c, [&](Clump* x) {
        ++count;
        return x;
    });
    EXPECT_EQ(count, 3);
    count = 0;
    // A null from the callback ends the walk, so the third clump is not visited.
    clump_for_all_clumps(c, [&](Clump* x) -> Clump* { return ++count == 2 ? nullptr : x; });
    EXPECT_EQ(count, 2);
}

}  // namespace
}  // namespace kit3d
