#pragma once

#include <string>

namespace engine::gl {

/// Compiles and links a vertex and a fragment shader; 0 with `error` set to the
/// driver's log when either fails. Needs a current GL context.
unsigned BuildProgram(const char* vertexSource, const char* fragmentSource, std::string& error);

}  // namespace engine::gl
