// Private to engine/render: the GL ES 3.0 header and the rules for GPU handles. A handle belongs to
// the context generation it was made under; after a Shutdown or a new context it is dropped, never
// deleted through the wrong context.
#pragma once

#include <GLES3/gl3.h>

#include <cstdint>

namespace engine::gl {

bool Live(uint32_t context);  // GL is up and `context` is the current generation
uint32_t Current();           // the current generation (0 without GL)

void ReleaseMesh(uint32_t vao, uint32_t vbo, uint32_t ibo, uint32_t context);
void ReleaseTexture(uint32_t texture, uint32_t context);
void ReleaseFramebuffer(uint32_t fbo, uint32_t renderbuffer, uint32_t context);

}  // namespace engine::gl
