// Compiling and linking GLSL programs with the attribute locations both the
// fixed-function and the effects' programs share.
#pragma once

#include <string>

namespace gfx::gl
{
// The program's GL name; 0, with the compiler's or linker's message in log, when it did not build.
unsigned LinkProgram(const std::string& vertexSource, const std::string& fragmentSource, std::string* log);
} // namespace gfx::gl
