// The model script (".msx"): a text description of a clump hierarchy.
// docs/kit3d-model-script.md is its definition.
#pragma once
#include <memory>
#include <string>
#include <string_view>

#include "kits/kit3d/clump.h"

namespace kit3d {

constexpr int script_max_line = 255;
constexpr int script_max_depth = 32;
constexpr int script_max_polygon = 64;   // vertices of one polygon
constexpr int script_max_vertices = 65535;  // of one part

struct ScriptError {
    int line = 0;  // 1-based; 0 when the file as a whole is wrong
    std::string message;
};

// Builds the hierarchy a script describes (textures are found by name on
// the shape paths); null with the reason in *error.
std::unique_ptr<Clump> model_script_parse(std::string_view text, ScriptError* error);

}  // namespace kit3d
