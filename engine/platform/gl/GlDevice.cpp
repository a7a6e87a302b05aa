/*
 * Implements the render device on OpenGL 3.3 and OpenGL ES 3.0. Meshes, programs and textures live
 * in tables indexed by the handles given out, with freed slots reused. A frame runs from
 * BeginFrame, which picks the draw target, through SetState, UseProgram, uniforms and DrawMesh, to
 * ResolveScene, which brings the multisampled image into a plain one, and EndFrame, which copies
 * that to the window. A shadow pass may come in between and hands the target back when it ends.
 * The last pipeline state is mirrored to avoid repeated GL calls, so code that changes GL state
 * directly must keep the mirror in step.
 */
#include "engine/platform/gl/GlDevice.h"

#include "engine/base/Log.h"
#include "engine/platform/gl/GlHeaders.h"
#include "engine/render/Mesh.h"
#include "engine/render/Texture.h"

#include <algorithm>
#include <cstring>
#include <glm/gtc/type_ptr.hpp>
#include <string_view>
#include <unordered_map>

namespace Engine {

namespace {

constexpr size_t VERTEX_FLOATS = 12; // position 3, normal 3, uv 2, colour 4
// One buffer shared by the instance data of successive draws. DrawMesh writes it front to back and
// renews the storage when it is full.
constexpr GLsizeiptr INSTANCE_RING_BYTES = 8 * 1024 * 1024;

GLenum ToGl(BlendFactor f)
{
    switch (f) {
    case BlendFactor::Zero: return GL_ZERO;
    case BlendFactor::One: return GL_ONE;
    case BlendFactor::DstColor: return GL_DST_COLOR;
    case BlendFactor::SrcColor: return GL_SRC_COLOR;
    case BlendFactor::OneMinusDstColor: return GL_ONE_MINUS_DST_COLOR;
    case BlendFactor::SrcAlpha: return GL_SRC_ALPHA;
    case BlendFactor::OneMinusSrcColor: return GL_ONE_MINUS_SRC_COLOR;
    case BlendFactor::DstAlpha: return GL_DST_ALPHA;
    case BlendFactor::OneMinusDstAlpha: return GL_ONE_MINUS_DST_ALPHA;
    case BlendFactor::SrcAlphaSaturate: return GL_SRC_ALPHA_SATURATE;
    case BlendFactor::OneMinusSrcAlpha: return GL_ONE_MINUS_SRC_ALPHA;
    }
    // Reached only for a value outside the enumeration, since the switch covers the listed factors
    // without a default.
    return GL_ONE;
}

// The vertex array remembers the attribute setup and the index buffer, so a draw binds only the
// array. A zero vao marks a free slot.
struct MeshObject {
    GLuint vao = 0;
    GLuint vertices = 0;
    GLuint indices = 0;
    GLsizei indexCount = 0;
    std::uint32_t instanceAttributes = 0; // bit per location: an instance attribute enabled on the array (divisor 1)
};

// Uniform locations are looked up once per name and kept here. They belong to this linked program,
// so a new program in the slot starts with an empty map.
struct ProgramObject {
    GLuint id = 0;
    std::string name;
    std::unordered_map<std::string, GLint> locations;
};

struct TextureObject {
    GLuint id = 0;
};

// The attachments are renderbuffers, which can be drawn to, blitted and read back but not sampled
// by a shader.
struct Target {
    GLuint fbo = 0;
    GLuint color = 0;
    GLuint depth = 0;
};

std::string ShaderLog(GLuint shader)
{
    GLint length = 0;
    glGetShaderiv(shader, GL_INFO_LOG_LENGTH, &length);
    // The reported length counts the terminating zero and is 0 without a log. At least one byte
    // keeps the buffer valid, and returning through c_str drops the terminator.
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetShaderInfoLog(shader, length, nullptr, log.data());
    return log.c_str();
}

std::string ProgramLog(GLuint program)
{
    GLint length = 0;
    glGetProgramiv(program, GL_INFO_LOG_LENGTH, &length);
    std::string log(static_cast<size_t>(std::max(length, 1)), '\0');
    glGetProgramInfoLog(program, length, nullptr, log.data());
    return log.c_str();
}

// Returns 0 on failure with the reason in the error text, and the failed shader is already
// deleted, so the caller has nothing to free.
GLuint CompileStage(GLenum stage, const std::string& source, std::string& error)
{
    GLuint shader = glCreateShader(stage);
    const char* text = source.c_str();
    glShaderSource(shader, 1, &text, nullptr);
    glCompileShader(shader);
    GLint ok = 0;
    glGetShaderiv(shader, GL_COMPILE_STATUS, &ok);
    if (!ok) {
        error = std::string(stage == GL_VERTEX_SHADER ? "vertex" : "fragment") + " stage: " + ShaderLog(shader);
        glDeleteShader(shader);
        return 0;
    }
    return shader;
}

} // namespace

struct GlDevice::Impl {
    ShaderDialect dialect;
    int samplesWanted;
    // The count really in use: 0 until Initialize, at most what the driver allows, and back to 0
    // if the multisampled target cannot be made. Anything up to 1 means drawing straight into the
    // resolved target.
    int samples = 0;
    bool initialized = false;

    // Handles given out are indices into these tables (slot 0 unused).
    std::vector<MeshObject> meshes{1};
    std::vector<ProgramObject> programs{1};
    std::vector<TextureObject> textures{1};
    // Slots to hand out again. Each is pushed once, because the destroy methods ignore a slot that
    // is already empty.
    std::vector<GpuHandle> freeMeshes, freePrograms, freeTextures;

    GLuint instanceBuffer = 0;
    // Byte position in the instance buffer where the next draw may write.
    GLsizeiptr instanceOffset = 0;
    Target scene;   // multisampled (when samples > 1)
    Target resolved; // what the interface, the window and screenshots see
    GLuint shadowFbo = 0;
    GLuint shadowDepth = 0; // depth texture compared on lookup (hardware-filtered shadow taps)
    int shadowSize = 0;
    // Never cleared once set, so shadow maps are not tried again on this device.
    bool shadowFailed = false;
    int width = 0;
    int height = 0;
    // Points into the programs table, so it is dropped when that table may have grown or its
    // program is destroyed.
    ProgramObject* current = nullptr;
    PipelineState state;
    // False means the mirror above may not match GL, and the next ApplyState must not skip
    // anything.
    bool stateKnown = false;
    bool frameOpen = false;
    // Set at the first GL error and never cleared, so a mistake repeated every frame does not
    // flood the log.
    bool reportedError = false;
    int errorCheckInterval = 1;
    int framesSinceErrorCheck = 0;

    void DestroyTarget(Target& t)
    {
        if (t.fbo)
            glDeleteFramebuffers(1, &t.fbo);
        if (t.color)
            glDeleteRenderbuffers(1, &t.color);
        if (t.depth)
            glDeleteRenderbuffers(1, &t.depth);
        t = {};
    }

    // Replaces whatever the target held and leaves the new framebuffer bound. A sample count of 0
    // gives ordinary single-sampled storage. On failure the partly built objects stay in the
    // target until DestroyTarget is called.
    bool MakeTarget(Target& t, int w, int h, int targetSamples, bool withDepth)
    {
        DestroyTarget(t);
        glGenFramebuffers(1, &t.fbo);
        glBindFramebuffer(GL_FRAMEBUFFER, t.fbo);
        glGenRenderbuffers(1, &t.color);
        glBindRenderbuffer(GL_RENDERBUFFER, t.color);
        glRenderbufferStorageMultisample(GL_RENDERBUFFER, targetSamples, GL_RGBA8, w, h);
        glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_COLOR_ATTACHMENT0, GL_RENDERBUFFER, t.color);
        if (withDepth) {
            glGenRenderbuffers(1, &t.depth);
            glBindRenderbuffer(GL_RENDERBUFFER, t.depth);
            glRenderbufferStorageMultisample(GL_RENDERBUFFER, targetSamples, GL_DEPTH24_STENCIL8, w, h);
            glFramebufferRenderbuffer(GL_FRAMEBUFFER, GL_DEPTH_STENCIL_ATTACHMENT, GL_RENDERBUFFER, t.depth);
        }
        return glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
    }

    void EnsureTargets(int w, int h)
    {
        // Nothing is rebuilt while the size stays the same, so calling this every frame costs only
        // the comparison.
        if (w == width && h == height && resolved.fbo)
            return;
        width = w;
        height = h;
        const bool multisampled = samples > 1;
        // The resolved target needs its own depth buffer only when the scene is drawn straight
        // into it. With multisampling, depth lives in the scene target.
        if (!MakeTarget(resolved, w, h, 0, !multisampled))
            Log::Error("GlDevice: the resolve framebuffer is incomplete");
        if (multisampled) {
            if (!MakeTarget(scene, w, h, samples, true)) {
                Log::Error("GlDevice: the multisampled framebuffer is incomplete; drawing without multisampling");
                DestroyTarget(scene);
                // Rebuilt with depth, because the resolved target made above has none and now has
                // to take the scene itself.
                samples = 0;
                MakeTarget(resolved, w, h, 0, true);
            }
        } else {
            DestroyTarget(scene);
        }
    }

    void DestroyShadowMap()
    {
        if (shadowFbo)
            glDeleteFramebuffers(1, &shadowFbo);
        if (shadowDepth)
            glDeleteTextures(1, &shadowDepth);
        shadowFbo = 0;
        shadowDepth = 0;
        shadowSize = 0;
    }

    // Builds a square depth texture and a framebuffer around it. It changes both the framebuffer
    // binding and the texture on unit 0, so callers must bind their own again.
    bool MakeShadowMap(int size)
    {
        DestroyShadowMap();
        glGenTextures(1, &shadowDepth);
        glActiveTexture(GL_TEXTURE0);
        glBindTexture(GL_TEXTURE_2D, shadowDepth);
        // 24-bit depth as a texture is core in OpenGL ES 3.0 (WebGL 2) as on the desktop.
        glTexImage2D(GL_TEXTURE_2D, 0, GL_DEPTH_COMPONENT24, size, size, 0, GL_DEPTH_COMPONENT, GL_UNSIGNED_INT, nullptr);
        // Together with the compare mode below, linear filtering blends the results of
        // neighbouring depth comparisons instead of the depths, which softens the shadow's edge.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, GL_LINEAR);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, GL_CLAMP_TO_EDGE);
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_MODE, GL_COMPARE_REF_TO_TEXTURE);
        // A lookup passes where the reference depth is at most the stored one: 0.40 against a
        // stored 0.55 is lit, 0.60 is in shadow.
        glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_COMPARE_FUNC, GL_LEQUAL);
        glGenFramebuffers(1, &shadowFbo);
        glBindFramebuffer(GL_FRAMEBUFFER, shadowFbo);
        glFramebufferTexture2D(GL_FRAMEBUFFER, GL_DEPTH_ATTACHMENT, GL_TEXTURE_2D, shadowDepth, 0);
        // There is no colour attachment, so drawing and reading colour are switched off for this
        // framebuffer. Some desktop drivers would otherwise call it incomplete.
        const GLenum none = GL_NONE;
        glDrawBuffers(1, &none);
        glReadBuffer(GL_NONE);
        const bool complete = glCheckFramebufferStatus(GL_FRAMEBUFFER) == GL_FRAMEBUFFER_COMPLETE;
        if (!complete) {
            DestroyShadowMap();
            return false;
        }
        // Recorded only on success. After a failure the size stays 0, which matches no valid
        // request.
        shadowSize = size;
        return true;
    }

    // Returns -1 without a current program and for names the program does not use. The -1 is
    // cached as well, so an unused uniform is asked for only once, and the setters skip it.
    GLint Location(const char* name)
    {
        if (!current)
            return -1;
        auto it = current->locations.find(name);
        if (it == current->locations.end())
            it = current->locations.emplace(name, glGetUniformLocation(current->id, name)).first;
        return it->second;
    }

    // Brings GL to the given state. An identical state costs nothing unless forced. If anything
    // differs, the other settings are sent again, and only the blend switch is compared by itself.
    void ApplyState(const PipelineState& s, bool force)
    {
        if (!force && stateKnown && s == state)
            return;
        if (force || !stateKnown || s.blend != state.blend)
            s.blend ? glEnable(GL_BLEND) : glDisable(GL_BLEND);
        // Alpha has fixed factors whatever the colour uses, so coverage builds up in the target:
        // 0.5 drawn over 0.5 gives 0.5 + 0.5 * 0.5 = 0.75.
        if (s.blend)
            glBlendFuncSeparate(ToGl(s.srcBlend), ToGl(s.dstBlend), GL_ONE, GL_ONE_MINUS_SRC_ALPHA);
        if (s.depthTest == DepthTest::Off) {
            glDisable(GL_DEPTH_TEST);
        } else {
            glEnable(GL_DEPTH_TEST);
            glDepthFunc(s.depthTest == DepthTest::Less ? GL_LESS : GL_LEQUAL);
        }
        glDepthMask(s.depthWrite ? GL_TRUE : GL_FALSE);
        if (s.cull == CullMode::Off) {
            glDisable(GL_CULL_FACE);
        } else {
            glEnable(GL_CULL_FACE);
            glCullFace(s.cull == CullMode::Front ? GL_FRONT : GL_BACK);
        }
        if (s.polygonOffset) {
            glEnable(GL_POLYGON_OFFSET_FILL);
            // Negative values pull the surface towards the viewer in depth, so it wins over a
            // coplanar one drawn before it.
            glPolygonOffset(-1.0f, -2.0f);
        } else {
            glDisable(GL_POLYGON_OFFSET_FILL);
        }
        state = s;
        stateKnown = true;
    }

    void CheckErrors(const char* where)
    {
        const GLenum e = glGetError();
        if (e != GL_NO_ERROR && !reportedError) {
            reportedError = true;
            Log::Error(std::string("GlDevice: GL error 0x") + std::to_string(e) + " by " + where);
        }
    }
};

// Makes no GL calls, so the device can be constructed before a context exists. Initialize must
// succeed before anything is drawn.
GlDevice::GlDevice(ShaderDialect dialect, int samples) : _impl(std::make_unique<Impl>())
{
    _impl->dialect = dialect;
    _impl->samplesWanted = samples;
}

GlDevice::~GlDevice()
{
    Impl& d = *_impl;
    // Without a successful Initialize there may be no context to call into. Otherwise the device's
    // context must still be current here.
    if (!d.initialized)
        return;
    for (MeshObject& m : d.meshes) {
        if (m.vao)
            glDeleteVertexArrays(1, &m.vao);
        if (m.vertices)
            glDeleteBuffers(1, &m.vertices);
        if (m.indices)
            glDeleteBuffers(1, &m.indices);
    }
    for (ProgramObject& p : d.programs)
        if (p.id)
            glDeleteProgram(p.id);
    for (TextureObject& t : d.textures)
        if (t.id)
            glDeleteTextures(1, &t.id);
    if (d.instanceBuffer)
        glDeleteBuffers(1, &d.instanceBuffer);
    d.DestroyTarget(d.scene);
    d.DestroyTarget(d.resolved);
    d.DestroyShadowMap();
}

bool GlDevice::Initialize(std::string& error)
{
    Impl& d = *_impl;
    // The version string is null when no context is current, which makes this the test for one.
    const GLubyte* version = glGetString(GL_VERSION);
    if (!version) {
        error = "no current OpenGL context";
        return false;
    }
    GLint major = 0;
    // A context older than 3.0 does not know this query and leaves major at 0, which the check
    // below refuses.
    glGetIntegerv(GL_MAJOR_VERSION, &major);
    if (major < 3) {
        error = std::string("OpenGL 3.3 or OpenGL ES 3.0 is needed, this is ") + reinterpret_cast<const char*>(version);
        return false;
    }
    GLint maxSamples = 0;
    glGetIntegerv(GL_MAX_SAMPLES, &maxSamples);
    // Asking for 8 on a driver that allows 4 gives 4. Asking for 1 or less gives 0, no
    // multisampling.
    d.samples = d.samplesWanted > 1 ? std::min(d.samplesWanted, static_cast<int>(maxSamples)) : 0;
    glGenBuffers(1, &d.instanceBuffer);
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
    // Only reserves the storage. DrawMesh fills it piece by piece.
    glBufferData(GL_ARRAY_BUFFER, INSTANCE_RING_BYTES, nullptr, GL_STREAM_DRAW);
    // Pixel rows are tightly packed. With GL's default alignment of 4, a one-channel texture 5
    // texels wide would be read as 8 bytes per row and come out skewed.
    glPixelStorei(GL_UNPACK_ALIGNMENT, 1);
    glPixelStorei(GL_PACK_ALIGNMENT, 1);
    // Meshes wind clockwise seen from the front.
    glFrontFace(GL_CW);
    d.initialized = true;
    d.CheckErrors("initialisation");
    return true;
}

std::string GlDevice::Description() const
{
    const auto* renderer = reinterpret_cast<const char*>(glGetString(GL_RENDERER));
    const auto* version = reinterpret_cast<const char*>(glGetString(GL_VERSION));
    return std::string(renderer ? renderer : "?") + ", " + (version ? version : "?") + ", " +
           std::to_string(_impl->samples) + "x multisampling";
}

int GlDevice::Samples() const { return _impl->samples; }

void GlDevice::Finish() { glFinish(); }

ShaderDialect GlDevice::Dialect() const { return _impl->dialect; }

// Returns 0 on failure, with the compile or link log in the error text and nothing left allocated.
// The new program is not made current.
GpuHandle GlDevice::CreateProgram(const std::string& name, const std::string& vertexSource,
                                  const std::string& fragmentSource, std::string& error)
{
    Impl& d = *_impl;
    const GLuint vs = CompileStage(GL_VERTEX_SHADER, vertexSource, error);
    if (!vs)
        return 0;
    const GLuint fs = CompileStage(GL_FRAGMENT_SHADER, fragmentSource, error);
    if (!fs) {
        glDeleteShader(vs);
        return 0;
    }
    const GLuint program = glCreateProgram();
    glAttachShader(program, vs);
    glAttachShader(program, fs);
    glLinkProgram(program);
    // The shaders are still attached, so GL only marks them here and frees them together with the
    // program.
    glDeleteShader(vs);
    glDeleteShader(fs);
    GLint ok = 0;
    glGetProgramiv(program, GL_LINK_STATUS, &ok);
    if (!ok) {
        error = "link: " + ProgramLog(program);
        glDeleteProgram(program);
        return 0;
    }
    GpuHandle handle;
    if (!d.freePrograms.empty()) {
        handle = d.freePrograms.back();
        d.freePrograms.pop_back();
    } else {
        handle = static_cast<GpuHandle>(d.programs.size());
        d.programs.emplace_back();
    }
    d.programs[handle] = ProgramObject{program, name, {}};
    // Growing the table may have moved its entries and left this pointer dangling. Callers must
    // call UseProgram again before setting uniforms or drawing.
    d.current = nullptr;
    return handle;
}

void GlDevice::DestroyProgram(GpuHandle program)
{
    Impl& d = *_impl;
    if (program == 0 || program >= d.programs.size() || !d.programs[program].id)
        return;
    // Compared before the slot is cleared, so uniforms and draws stop until another program is
    // chosen.
    if (d.current == &d.programs[program])
        d.current = nullptr;
    glDeleteProgram(d.programs[program].id);
    // The zero id marks the slot as free. A second destroy of the same handle is then ignored
    // instead of listing the slot twice.
    d.programs[program] = {};
    d.freePrograms.push_back(program);
}

// Refills the buffers of a live handle, or makes a new mesh when the handle is 0, out of range or
// freed. Callers must keep the returned handle, which can differ from the one passed in.
GpuHandle GlDevice::UploadMesh(GpuHandle existing, const Mesh& mesh)
{
    Impl& d = *_impl;
    GpuHandle handle = existing;
    if (handle == 0 || handle >= d.meshes.size() || !d.meshes[handle].vao) {
        if (!d.freeMeshes.empty()) {
            handle = d.freeMeshes.back();
            d.freeMeshes.pop_back();
        } else {
            handle = static_cast<GpuHandle>(d.meshes.size());
            d.meshes.emplace_back();
        }
        MeshObject& m = d.meshes[handle];
        glGenVertexArrays(1, &m.vao);
        glGenBuffers(1, &m.vertices);
        glGenBuffers(1, &m.indices);
        glBindVertexArray(m.vao);
        glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
        // The index buffer binding is stored in the vertex array, so it must be made while that
        // array is bound.
        glBindBuffer(GL_ELEMENT_ARRAY_BUFFER, m.indices);
        // 12 floats of 4 bytes make 48 bytes a vertex. The offsets below count floats, so uv at 6
        // starts at byte 24.
        const GLsizei stride = static_cast<GLsizei>(VERTEX_FLOATS * sizeof(float));
        const struct {
            GLuint location;
            GLint size;
            size_t offset;
        } attributes[] = {{LOCATION_POSITION, 3, 0}, {LOCATION_NORMAL, 3, 3}, {LOCATION_UV, 2, 6}, {LOCATION_COLOR, 4, 8}};
        for (const auto& a : attributes) {
            glEnableVertexAttribArray(a.location);
            // Also records the vertex buffer bound at this moment. Later uploads refill the same
            // buffer, so the setup need not be repeated.
            glVertexAttribPointer(a.location, a.size, GL_FLOAT, GL_FALSE, stride,
                                  reinterpret_cast<const void*>(a.offset * sizeof(float)));
        }
    }
    // Taken only now, because adding a slot above may have moved the table.
    MeshObject& m = d.meshes[handle];
    std::vector<float> data;
    data.reserve(mesh.Vertices().size() * VERTEX_FLOATS);
    // Must follow the attribute order set up above, since nothing else ties the two together.
    for (const MeshVertex& v : mesh.Vertices())
        data.insert(data.end(), {v.position.x, v.position.y, v.position.z, v.normal.x, v.normal.y, v.normal.z, v.uv.x,
                                 v.uv.y, v.color.r, v.color.g, v.color.b, v.color.a});
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, m.vertices);
    glBufferData(GL_ARRAY_BUFFER, static_cast<GLsizeiptr>(data.size() * sizeof(float)), data.data(), GL_STATIC_DRAW);
    // Goes to this mesh's index buffer through the bound vertex array, without a bind of its own.
    glBufferData(GL_ELEMENT_ARRAY_BUFFER, static_cast<GLsizeiptr>(mesh.Indices().size() * sizeof(uint32_t)),
                 mesh.Indices().data(), GL_STATIC_DRAW);
    m.indexCount = static_cast<GLsizei>(mesh.Indices().size());
    // Unbound so that a later index buffer binding cannot change this mesh's array.
    glBindVertexArray(0);
    return handle;
}

void GlDevice::DestroyMesh(GpuHandle mesh)
{
    Impl& d = *_impl;
    if (mesh == 0 || mesh >= d.meshes.size() || !d.meshes[mesh].vao)
        return;
    MeshObject& m = d.meshes[mesh];
    glDeleteVertexArrays(1, &m.vao);
    glDeleteBuffers(1, &m.vertices);
    glDeleteBuffers(1, &m.indices);
    // Clears the instance attribute bits too. A reused slot gets a fresh vertex array with none
    // enabled, and the bits must agree with it.
    m = {};
    d.freeMeshes.push_back(mesh);
}

// Handles work as in UploadMesh. A live texture is specified anew, so its size and format may
// change. The upload replaces whatever was bound to unit 0.
GpuHandle GlDevice::UploadTexture(GpuHandle existing, const Texture& texture)
{
    Impl& d = *_impl;
    GpuHandle handle = existing;
    if (handle == 0 || handle >= d.textures.size() || !d.textures[handle].id) {
        if (!d.freeTextures.empty()) {
            handle = d.freeTextures.back();
            d.freeTextures.pop_back();
        } else {
            handle = static_cast<GpuHandle>(d.textures.size());
            d.textures.emplace_back();
        }
        glGenTextures(1, &d.textures[handle].id);
    }
    glActiveTexture(GL_TEXTURE0);
    glBindTexture(GL_TEXTURE_2D, d.textures[handle].id);
    const bool single = texture.Format() == TextureFormat::R8;
    // Stands in for a texture without any area, so sampling it gives white rather than the black
    // of an incomplete texture. For a one-channel texture only the first byte is read.
    static const uint8_t white[4] = {255, 255, 255, 255};
    const bool empty = texture.Width() <= 0 || texture.Height() <= 0;
    const int w = empty ? 1 : texture.Width();
    const int h = empty ? 1 : texture.Height();
    const void* pixels = empty ? white : texture.Pixels().data();
    glTexImage2D(GL_TEXTURE_2D, 0, single ? GL_R8 : GL_RGBA8, w, h, 0, single ? GL_RED : GL_RGBA, GL_UNSIGNED_BYTE,
                 pixels);
    const bool mipmaps = texture.Mipmaps() && !empty;
    const bool point = texture.Filter() == FilterMode::Point;
    if (mipmaps)
        glGenerateMipmap(GL_TEXTURE_2D);
    // The mipmap filters are chosen only when the levels exist. With them and no levels, GL would
    // treat the texture as incomplete.
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MIN_FILTER,
                    mipmaps ? (point ? GL_NEAREST_MIPMAP_LINEAR : GL_LINEAR_MIPMAP_LINEAR) : (point ? GL_NEAREST : GL_LINEAR));
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_MAG_FILTER, point ? GL_NEAREST : GL_LINEAR);
    const GLint wrap = texture.Wrap() == WrapMode::Repeat ? GL_REPEAT : GL_CLAMP_TO_EDGE;
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_S, wrap);
    glTexParameteri(GL_TEXTURE_2D, GL_TEXTURE_WRAP_T, wrap);
    return handle;
}

void GlDevice::DestroyTexture(GpuHandle texture)
{
    Impl& d = *_impl;
    if (texture == 0 || texture >= d.textures.size() || !d.textures[texture].id)
        return;
    glDeleteTextures(1, &d.textures[texture].id);
    d.textures[texture] = {};
    d.freeTextures.push_back(texture);
}

void GlDevice::BeginFrame(int width, int height)
{
    Impl& d = *_impl;
    // A minimised window may report 0 by 0. At least 1 by 1 keeps the framebuffers valid.
    d.EnsureTargets(std::max(width, 1), std::max(height, 1));
    glBindFramebuffer(GL_FRAMEBUFFER, d.samples > 1 ? d.scene.fbo : d.resolved.fbo);
    glViewport(0, 0, d.width, d.height);
    // The scissor limits clears as well, so one left from the last frame would leave part of the
    // target uncleared.
    glDisable(GL_SCISSOR_TEST);
    d.stateKnown = false;
    // Forced, so each frame starts from the default state whatever was changed outside SetState.
    d.ApplyState(PipelineState{}, true);
    d.frameOpen = true;
}

void GlDevice::SetViewport(int x, int y, int width, int height) { glViewport(x, y, width, height); }

void GlDevice::Clear(bool color, const Color& clearColor, bool depth)
{
    GLbitfield bits = 0;
    if (color) {
        // Alpha is always cleared to 1, whatever the given colour holds.
        glClearColor(clearColor.r, clearColor.g, clearColor.b, 1.0f);
        bits |= GL_COLOR_BUFFER_BIT;
    }
    if (depth) {
        // Clearing obeys the depth mask: open it first.
        glDepthMask(GL_TRUE);
        // The mirror follows the direct call. Otherwise a following state without depth writes
        // could look unchanged and be skipped, leaving writes on.
        _impl->state.depthWrite = true;
        bits |= GL_DEPTH_BUFFER_BIT;
    }
    if (bits)
        glClear(bits);
}

void GlDevice::SetScissor(bool enabled, int x, int y, int width, int height)
{
    // A rectangle without area switches the test off as well, so drawing is then unclipped.
    if (!enabled || width <= 0 || height <= 0) {
        glDisable(GL_SCISSOR_TEST);
        return;
    }
    glEnable(GL_SCISSOR_TEST);
    glScissor(x, y, width, height);
}

void GlDevice::SetState(const PipelineState& state) { _impl->ApplyState(state, false); }

// For an invalid handle GL keeps its old program, but with no current one here uniforms and draws
// are ignored.
void GlDevice::UseProgram(GpuHandle program)
{
    Impl& d = *_impl;
    if (program == 0 || program >= d.programs.size() || !d.programs[program].id) {
        d.current = nullptr;
        return;
    }
    d.current = &d.programs[program];
    glUseProgram(d.current->id);
}

// The setters write to the current program, so UseProgram comes first. GL keeps the values with
// that program, and they last until set again.
void GlDevice::SetUniform(const char* name, float value)
{
    if (const GLint l = _impl->Location(name); l >= 0)
        glUniform1f(l, value);
}

void GlDevice::SetUniform(const char* name, const Vector2& value)
{
    if (const GLint l = _impl->Location(name); l >= 0)
        glUniform2fv(l, 1, glm::value_ptr(value));
}

void GlDevice::SetUniform(const char* name, const Vector3& value)
{
    if (const GLint l = _impl->Location(name); l >= 0)
        glUniform3fv(l, 1, glm::value_ptr(value));
}

void GlDevice::SetUniform(const char* name, const Vector4& value)
{
    if (const GLint l = _impl->Location(name); l >= 0)
        glUniform4fv(l, 1, glm::value_ptr(value));
}

void GlDevice::SetUniform(const char* name, const Matrix4& value)
{
    // No transpose is needed, since glm stores matrices by column, as GL expects.
    if (const GLint l = _impl->Location(name); l >= 0)
        glUniformMatrix4fv(l, 1, GL_FALSE, glm::value_ptr(value));
}

void GlDevice::SetUniformInt(const char* name, int value)
{
    if (const GLint l = _impl->Location(name); l >= 0)
        glUniform1i(l, value);
}

void GlDevice::BindTexture(int unit, GpuHandle texture, const char* samplerName)
{
    Impl& d = *_impl;
    // An unusable handle leaves the unit with its previous texture and the sampler uniform
    // unchanged.
    if (texture == 0 || texture >= d.textures.size())
        return;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, d.textures[texture].id);
    // A sampler uniform holds the unit number, not the texture, so this too needs the right
    // program in use.
    SetUniformInt(samplerName, unit);
}

// Draws all instances in one call. Their data is copied into the shared buffer, so the caller's
// array is free again on return. Missing programs, dead meshes, empty meshes and zero instances
// draw nothing.
void GlDevice::DrawMesh(GpuHandle mesh, const float* instances, size_t instanceCount, const InstanceLayout& layout)
{
    Impl& d = *_impl;
    if (!d.current || mesh == 0 || mesh >= d.meshes.size() || !d.meshes[mesh].vao || instanceCount == 0)
        return;
    MeshObject& m = d.meshes[mesh];
    if (m.indexCount == 0)
        return;
    // The layout counts in floats: 100 instances of 16 floats take 100 * 16 * 4 = 6400 bytes.
    const GLsizeiptr bytes = static_cast<GLsizeiptr>(instanceCount * layout.stride * sizeof(float));
    glBindVertexArray(m.vao);
    glBindBuffer(GL_ARRAY_BUFFER, d.instanceBuffer);
    if (bytes > INSTANCE_RING_BYTES) {
        // Bigger than the ring: a buffer of its own size for this draw.
        glBufferData(GL_ARRAY_BUFFER, bytes, instances, GL_STREAM_DRAW);
        // The buffer no longer has the ring's size. A full offset makes the next draw that fits
        // fail the space check below, and that draw allocates the ring again.
        d.instanceOffset = INSTANCE_RING_BYTES; // the next draw starts a new ring
    } else {
        if (d.instanceOffset + bytes > INSTANCE_RING_BYTES) {
            // New storage lets draws already queued go on reading the old, so nothing waits and no
            // data in use is overwritten.
            glBufferData(GL_ARRAY_BUFFER, INSTANCE_RING_BYTES, nullptr, GL_STREAM_DRAW); // orphan the old ring
            d.instanceOffset = 0;
        }
        glBufferSubData(GL_ARRAY_BUFFER, d.instanceOffset, bytes, instances);
    }
    // An oversized draw has the buffer to itself and starts at 0. The others start where their
    // data was just written.
    const GLsizeiptr base = bytes > INSTANCE_RING_BYTES ? 0 : d.instanceOffset;
    const GLsizei stride = static_cast<GLsizei>(layout.stride * sizeof(float));
    // The array keeps its instance attributes between draws: only what this layout adds is switched on and only
    // what it leaves out is switched off (each call is a trip out of the module in a browser); the place in the
    // ring moves every draw, so the pointers are always set.
    std::uint32_t wanted = 0;
    for (const InstanceAttribute& a : layout.attributes)
        wanted |= 1u << (a.location & 31u);
    // With locations 4 and 5 enabled and only 4 wanted, the stale bits are 100000, and the loop
    // shifts up to location 5 and disables it.
    for (std::uint32_t stale = m.instanceAttributes & ~wanted, location = 0; stale != 0; stale >>= 1, ++location)
        if (stale & 1u)
            glDisableVertexAttribArray(location);
    for (const InstanceAttribute& a : layout.attributes) {
        if (!(m.instanceAttributes & (1u << (a.location & 31u)))) {
            glEnableVertexAttribArray(a.location);
            // The attribute advances once per instance instead of once per vertex.
            glVertexAttribDivisor(a.location, 1);
        }
        // Records the instance buffer bound above, while the mesh's own attributes keep pointing
        // at its vertex buffer.
        glVertexAttribPointer(a.location, a.components, GL_FLOAT, GL_FALSE, stride,
                              reinterpret_cast<const void*>(base + static_cast<GLsizeiptr>(a.offset * sizeof(float))));
    }
    m.instanceAttributes = wanted;
    glDrawElementsInstanced(GL_TRIANGLES, m.indexCount, GL_UNSIGNED_INT, nullptr, static_cast<GLsizei>(instanceCount));
    // Rounded up to a multiple of 256, so 300 bytes advance the offset by 512. The ring's size is
    // itself such a multiple, so the offset cannot pass its end.
    if (bytes <= INSTANCE_RING_BYTES)
        d.instanceOffset += (bytes + 255) / 256 * 256;
    glBindVertexArray(0);
}

// True until a shadow pass has failed, so before the first BeginShadowPass it is only an
// assumption.
bool GlDevice::SupportsShadowMaps() const { return !_impl->shadowFailed; }

// Returns true with the shadow map bound and cleared, and EndShadowPass must follow. On false the
// caller skips the pass, as no shadow target is bound.
bool GlDevice::BeginShadowPass(int size)
{
    Impl& d = *_impl;
    if (d.shadowFailed || size <= 0)
        return false;
    // The map is kept while the requested size stays the same and rebuilt when it changes.
    if (size != d.shadowSize && !d.MakeShadowMap(size)) {
        // Reported once; the renderer draws blob shadows from now on.
        d.shadowFailed = true;
        Log::Error("GlDevice: the shadow map framebuffer is incomplete; drawing blob shadows instead");
        // The failed attempt left its own framebuffer binding behind, so the scene's target is
        // bound again.
        glBindFramebuffer(GL_FRAMEBUFFER, d.samples > 1 ? d.scene.fbo : d.resolved.fbo);
        return false;
    }
    glBindFramebuffer(GL_FRAMEBUFFER, d.shadowFbo);
    glViewport(0, 0, size, size);
    glDepthMask(GL_TRUE);
    // Keeps the mirror in step with the direct depth mask call, as in Clear.
    d.state.depthWrite = true;
    glClear(GL_DEPTH_BUFFER_BIT);
    return true;
}

void GlDevice::EndShadowPass()
{
    Impl& d = *_impl;
    glBindFramebuffer(GL_FRAMEBUFFER, d.samples > 1 ? d.scene.fbo : d.resolved.fbo);
    // Sets the full target size. A smaller viewport chosen before the shadow pass has to be set
    // again by the caller.
    glViewport(0, 0, d.width, d.height);
}

// The sampler must be a shadow sampler, because the texture has depth comparison switched on. Its
// program must be in use.
void GlDevice::BindShadowMap(int unit, const char* samplerName)
{
    Impl& d = *_impl;
    glActiveTexture(GL_TEXTURE0 + static_cast<GLenum>(unit));
    glBindTexture(GL_TEXTURE_2D, d.shadowDepth);
    SetUniformInt(samplerName, unit);
}

// Ends drawing into the scene. What is drawn afterwards lands on the resolved image without
// multisampling, and when multisampling is on that target has no depth buffer.
void GlDevice::ResolveScene()
{
    Impl& d = *_impl;
    if (d.samples > 1) {
        glBindFramebuffer(GL_READ_FRAMEBUFFER, d.scene.fbo);
        glBindFramebuffer(GL_DRAW_FRAMEBUFFER, d.resolved.fbo);
        // The blit merges the samples of each pixel into one. Source and target rectangles are
        // equal because GL does not scale a multisampled blit.
        glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    }
    glBindFramebuffer(GL_FRAMEBUFFER, d.resolved.fbo);
    glViewport(0, 0, d.width, d.height);
}

void GlDevice::EndFrame()
{
    Impl& d = *_impl;
    // Shows the resolved image, so ResolveScene must have run. The image stays in its target,
    // where ReadPixels can still fetch it.
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolved.fbo);
    glBindFramebuffer(GL_DRAW_FRAMEBUFFER, 0);
    glBlitFramebuffer(0, 0, d.width, d.height, 0, 0, d.width, d.height, GL_COLOR_BUFFER_BIT, GL_NEAREST);
    glBindFramebuffer(GL_FRAMEBUFFER, 0);
    d.frameOpen = false;
    // Asking GL for errors can stall, above all in a browser, so it is done every few frames: an
    // interval of 3 checks frames 3, 6 and 9.
    if (++d.framesSinceErrorCheck < d.errorCheckInterval)
        return;
    d.framesSinceErrorCheck = 0;
    d.CheckErrors("the frame");
}

void GlDevice::SetErrorCheckInterval(int frames)
{
    // Zero and negative values become 1, which checks every frame.
    _impl->errorCheckInterval = std::max(1, frames);
}

// Reads the resolved image, so it shows what the last ResolveScene left there. Returns false
// before the first BeginFrame. Rows come bottom first, as GL counts them.
bool GlDevice::ReadPixels(std::vector<uint8_t>& rgba, int& width, int& height)
{
    Impl& d = *_impl;
    if (!d.resolved.fbo || d.width <= 0 || d.height <= 0)
        return false;
    width = d.width;
    height = d.height;
    // Widened before multiplying, so the product is not computed in int. 1920 by 1080 needs
    // 8294400 bytes.
    rgba.resize(static_cast<size_t>(width) * height * 4);
    glBindFramebuffer(GL_READ_FRAMEBUFFER, d.resolved.fbo);
    glReadPixels(0, 0, width, height, GL_RGBA, GL_UNSIGNED_BYTE, rgba.data());
    glBindFramebuffer(GL_READ_FRAMEBUFFER, 0);
    return glGetError() == GL_NO_ERROR;
}

} // namespace Engine
