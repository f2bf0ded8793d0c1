#pragma once

// The OpenGL 3.3 core declarations the drawing back end uses. Only files of this
// folder include it; the entry points come from the system's GL library.
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
