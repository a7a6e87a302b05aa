#pragma once

// OpenGL declarations for the GL backend only. Desktop builds call the GL 3.3 core entry points that libGL
// exports; the web build gets OpenGL ES 3.0 (WebGL2) from its toolchain.
#if defined(__EMSCRIPTEN__)
#include <GLES3/gl3.h>
#else
#ifndef GL_GLEXT_PROTOTYPES
#define GL_GLEXT_PROTOTYPES 1
#endif
#include <GL/glcorearb.h>
#endif
