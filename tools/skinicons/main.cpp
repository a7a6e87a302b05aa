// Renders the shop icon of every playable character (Skins/Skin0, Skin1, ... up to the first missing one) into
// Sprites/Skins/Skin<N>.png: 256x256, transparent around the character, antialiased edges included.
//
//   skinicons [resource folder]      (default: Src/Resources, run from the repository root)
//
// Needs a display for its hidden GL window (on a server: xvfb-run -a -s "-screen 0 1280x1400x24" skinicons).
// Each character stands in its idle pose, seen from the front and a little from its right and from above, and
// is framed to fill the picture. A frame is drawn twice, over black and over white: where the two agree the
// character is opaque, and the difference between them is how much background shows through, which gives
// true alpha for soft edges and shadows. The icons are committed; run this again after changing a character.

#include "engine/anim/Animator.h"
#include "engine/assets/Resources.h"
#include "engine/assets/Template.h"
#include "engine/base/Color.h"
#include "engine/scene/GameObject.h"
#include "engine/base/Log.h"
#include "engine/base/Math.h"
#include "engine/base/Screen.h"
#include "engine/scene/Transform.h"
#include "engine/platform/os/FileSystem.h"
#include "engine/platform/gl/GlDevice.h"
#include "engine/platform/glfw/GlfwWindow.h"
#include "engine/platform/os/ImageFile.h"
#include "engine/render/Screenshot.h"
#include "engine/render/Camera.h"
#include "engine/render/Light.h"
#include "engine/render/Mesh.h"
#include "engine/render/MeshRenderer.h"
#include "engine/render/RenderSystem.h"

#include <algorithm>
#include <cmath>
#include <cstdint>
#include <cstdio>
#include <memory>
#include <string>
#include <vector>

using namespace Engine;

namespace {

constexpr int ICON_SIZE = 256;
constexpr int SUPERSAMPLE = 2; // drawn at twice the size and averaged down, on top of the GPU's multisampling
constexpr int RENDER_SIZE = ICON_SIZE * SUPERSAMPLE;
constexpr const char* SKINS_PATH = "Skins/Skin";
constexpr const char* ICONS_FOLDER = "Sprites/Skins";

// The view: from the front, turned toward the character's right and raised a little.
constexpr float VIEW_YAW = 28.0f;
constexpr float VIEW_PITCH = 10.0f;
constexpr float VIEW_DISTANCE = 7.0f; // far enough for little perspective, so the big heads stay round
constexpr float FILL = 0.92f;         // share of the picture the character's larger side covers
constexpr const char* POSE_STATE = "Idle";
constexpr float POSE_TIME = 0.5f; // normalised: arms a little out, head tilted

// Everything that will be drawn, as points: every vertex of every mesh, and the rim of the shadow on the ground.
std::vector<Vector3> DrawnPoints(const GameObject& character)
{
    std::vector<Vector3> points;
    for (MeshRenderer* renderer : character.GetComponentsInChildren<MeshRenderer>()) {
        const Mesh* mesh = renderer->DrawMesh();
        if (!mesh)
            continue;
        const Matrix4 model = renderer->DrawMatrix();
        for (const MeshVertex& v : mesh->Vertices())
            points.push_back(Vector3(model * Vector4(v.position, 1.0f)));
        if (renderer->castBlobShadow) {
            // The render system puts the shadow on the ground below the bounds' centre, this wide.
            const Bounds bounds = renderer->WorldBounds();
            const float size = renderer->blobShadowSize > 0.0f ? renderer->blobShadowSize
                                                               : std::max(bounds.extents.x, bounds.extents.z) * 3.2f;
            for (int k = 0; k < 24; ++k) {
                const float a = 2.0f * Math::PI * static_cast<float>(k) / 24.0f;
                points.emplace_back(bounds.center.x + 0.5f * size * std::cos(a), 0.0f,
                                    bounds.center.z + 0.5f * size * std::sin(a));
            }
        }
    }
    return points;
}

/// Aims the camera at the points and narrows its field of view until they fill the picture. The camera stays at
/// a fixed distance, so every character is seen with the same perspective.
void FitCamera(Camera& camera, const std::vector<Vector3>& points)
{
    Vector3 low(1e9f), high(-1e9f);
    for (const Vector3& p : points) {
        low = glm::min(low, p);
        high = glm::max(high, p);
    }
    const Vector3 target = (low + high) * 0.5f;
    const float yaw = VIEW_YAW * Math::DEG2RAD, pitch = VIEW_PITCH * Math::DEG2RAD;
    const Vector3 toCamera(std::sin(yaw) * std::cos(pitch), std::sin(pitch), std::cos(yaw) * std::cos(pitch));
    Transform& t = camera.GetTransform();
    t.SetPosition(target + toCamera * VIEW_DISTANCE);
    Vector3 forward = -toCamera;

    // Re-aim at the middle of what is seen until it stays put; then the extents are symmetric.
    float halfTan = 0.0f;
    for (int pass = 0; pass < 4; ++pass) {
        const Quaternion rotation = Math::LookRotation(forward);
        const Quaternion inverse = glm::inverse(rotation);
        float minX = 1e9f, maxX = -1e9f, minY = 1e9f, maxY = -1e9f;
        for (const Vector3& p : points) {
            const Vector3 local = inverse * (p - t.Position());
            if (local.z <= 0.01f)
                continue;
            minX = std::min(minX, local.x / local.z);
            maxX = std::max(maxX, local.x / local.z);
            minY = std::min(minY, local.y / local.z);
            maxY = std::max(maxY, local.y / local.z);
        }
        forward = glm::normalize(rotation * Vector3((minX + maxX) * 0.5f, (minY + maxY) * 0.5f, 1.0f));
        halfTan = std::max(maxX - minX, maxY - minY) * 0.5f;
    }
    t.SetRotation(Math::LookRotation(forward));
    camera.fieldOfView = 2.0f * std::atan(halfTan / FILL) * Math::RAD2DEG;
}

bool RenderOver(Camera& camera, const Color& background, std::vector<uint8_t>& rgba)
{
    camera.skyTopColor = background;
    camera.skyBottomColor = background;
    RenderSystem::Instance().RenderFrame();
    int width = 0, height = 0;
    return Screenshot::Capture(rgba, width, height) && width == RENDER_SIZE && height == RENDER_SIZE;
}

/// The icon from the frame over black and over white: alpha = 1 - (white - black) and colour = black / alpha,
/// each averaged over the supersampled pixels first (the black frame is the colour already weighted by alpha).
std::vector<uint8_t> Composite(const std::vector<uint8_t>& overBlack, const std::vector<uint8_t>& overWhite)
{
    std::vector<uint8_t> icon(static_cast<size_t>(ICON_SIZE) * ICON_SIZE * 4);
    constexpr float SAMPLES = SUPERSAMPLE * SUPERSAMPLE;
    for (int y = 0; y < ICON_SIZE; ++y)
        for (int x = 0; x < ICON_SIZE; ++x) {
            float premultiplied[3] = {0.0f, 0.0f, 0.0f};
            float alpha = 0.0f;
            for (int sy = 0; sy < SUPERSAMPLE; ++sy)
                for (int sx = 0; sx < SUPERSAMPLE; ++sx) {
                    const size_t at =
                        (static_cast<size_t>(y * SUPERSAMPLE + sy) * RENDER_SIZE + (x * SUPERSAMPLE + sx)) * 4;
                    float seen = 0.0f; // how much background shows through, the mean over the channels
                    for (int c = 0; c < 3; ++c) {
                        const float black = overBlack[at + c] / 255.0f;
                        const float white = overWhite[at + c] / 255.0f;
                        premultiplied[c] += black;
                        seen += std::clamp(white - black, 0.0f, 1.0f);
                    }
                    alpha += 1.0f - seen / 3.0f;
                }
            alpha /= SAMPLES;
            uint8_t* out = &icon[(static_cast<size_t>(y) * ICON_SIZE + x) * 4];
            if (alpha < 0.5f / 255.0f) {
                out[0] = out[1] = out[2] = out[3] = 0;
                continue;
            }
            for (int c = 0; c < 3; ++c)
                out[c] = static_cast<uint8_t>(
                    std::lround(std::clamp(premultiplied[c] / SAMPLES / alpha, 0.0f, 1.0f) * 255.0f));
            out[3] = static_cast<uint8_t>(std::lround(alpha * 255.0f));
        }
    return icon;
}

/// The stage: a camera that paints only a plain background (no fog, no sky gradient) and the sun.
Camera& BuildStage()
{
    GameObject* sun = GameObject::Create("Sun");
    // From above, in front and a little to the character's left: lit faces toward the camera, shaded sides.
    sun->GetTransform().SetRotation(Math::LookRotation(Vector3(0.35f, -0.75f, -0.6f)));
    // The colours of the game's own sun, so the icons show the characters as they look on the track.
    Light* light = sun->AddComponent<Light>();
    light->color = Color::FromBytes(255, 244, 226);
    light->intensity = 0.66f;
    light->ambientSkyColor = Color::FromBytes(160, 180, 210);
    light->ambientGroundColor = Color::FromBytes(110, 106, 102);

    GameObject* eye = GameObject::Create("IconCamera");
    Camera* camera = eye->AddComponent<Camera>();
    camera->fog = false;
    camera->nearClipPlane = 1.0f;
    camera->farClipPlane = 20.0f;
    return *camera;
}

/// One character's icon; false with a line on stderr when its template or its drawing fails.
bool RenderIcon(Camera& camera, const std::string& path, const std::string& iconFile, int& errorLines)
{
    const int errorsBefore = errorLines;
    std::string error;
    // A character names its own icon, and a template that names a missing file is refused: a new character's
    // first icon is an empty picture until its real one is drawn.
    const bool firstIcon = !FileSystem::Exists(iconFile);
    if (firstIcon) {
        const std::vector<uint8_t> empty(static_cast<size_t>(ICON_SIZE) * ICON_SIZE * 4, 0);
        if (!ImageFile::WritePng(iconFile, ICON_SIZE, ICON_SIZE, empty.data(), false, error)) {
            std::fprintf(stderr, "skinicons: %s\n", error.c_str());
            return false;
        }
    }
    auto fail = [&](const std::string& message) {
        std::fprintf(stderr, "skinicons: %s\n", message.c_str());
        if (firstIcon)
            FileSystem::RemoveFile(iconFile);
        return false;
    };
    std::shared_ptr<Template> skin = Resources::LoadChecked<Template>(path, error);
    if (!skin)
        return fail(error);
    GameObject* character = skin->Instantiate();
    if (!character)
        return fail(path + ": the character destroyed itself while being built");
    // Only the pose is wanted: nothing of the game runs, the animator is stepped by hand.
    if (Animator* animator = character->GetComponent<Animator>(); animator && animator->Controller()) {
        animator->Play(POSE_STATE, POSE_TIME);
        animator->Evaluate(0.0f);
    }
    FitCamera(camera, DrawnPoints(*character));

    std::vector<uint8_t> overBlack, overWhite;
    const bool drawn =
        RenderOver(camera, Color(0, 0, 0, 1), overBlack) && RenderOver(camera, Color(1, 1, 1, 1), overWhite);
    Object::DestroyImmediate(character);
    if (!drawn)
        return fail(path + ": the frame could not be read back from the GPU");
    if (errorLines != errorsBefore)
        return fail(path + ": building it logged errors (above); no icon written");
    const std::vector<uint8_t> icon = Composite(overBlack, overWhite);
    if (!ImageFile::WritePng(iconFile, ICON_SIZE, ICON_SIZE, icon.data(), false, error))
        return fail(error);
    std::printf("skinicons: %s -> %s\n", path.c_str(), iconFile.c_str());
    return true;
}

} // namespace

int main(int argc, char** argv)
{
    if (argc > 2 || (argc == 2 && argv[1][0] == '-')) {
        std::fprintf(stderr, "usage: skinicons [resource folder]\n");
        return 2;
    }
    const std::string folder = argc == 2 ? argv[1] : "Src/Resources";
    if (!FileSystem::Exists(folder + "/" + SKINS_PATH + "0.json")) {
        std::fprintf(stderr, "skinicons: %s has no %s0.json (run from the repository root or name the folder)\n",
                     folder.c_str(), SKINS_PATH);
        return 2;
    }
    Resources::SetRoot(folder);
    int errorLines = 0;
    Log::AddSink([&errorLines](LogLevel level, std::string_view) { errorLines += level == LogLevel::Error; });

    WindowSettings settings;
    settings.width = RENDER_SIZE;
    settings.height = RENDER_SIZE;
    settings.title = "skinicons";
    settings.visible = false;
    settings.vsync = false;
    settings.fitToMonitor = false;
    GlfwWindow window;
    std::string error;
    if (!window.Open(settings, error)) {
        std::fprintf(stderr, "skinicons: no window: %s\n", error.c_str());
        return 1;
    }
    GlDevice device(ShaderDialect::Desktop330, 4);
    if (!device.Initialize(error)) {
        std::fprintf(stderr, "skinicons: the GL context cannot draw: %s\n", error.c_str());
        return 1;
    }
    Screen::SetSize(RENDER_SIZE, RENDER_SIZE);
    RenderSystem& renderer = RenderSystem::Instance();
    renderer.SetDevice(&device);
    renderer.drawInterface = false;

    const std::string iconsFolder = folder + "/" + ICONS_FOLDER;
    if (!FileSystem::CreateDirectories(iconsFolder)) {
        std::fprintf(stderr, "skinicons: cannot create %s\n", iconsFolder.c_str());
        return 1;
    }
    Camera& camera = BuildStage();
    int written = 0;
    int failed = 0;
    for (int i = 0;; ++i) {
        const std::string path = SKINS_PATH + std::to_string(i);
        if (!Resources::Exists<Template>(path))
            break;
        if (RenderIcon(camera, path, iconsFolder + "/Skin" + std::to_string(i) + ".png", errorLines))
            ++written;
        else
            ++failed;
    }
    renderer.SetDevice(nullptr);
    std::printf("skinicons: %d icons written to %s, %d failed\n", written, iconsFolder.c_str(), failed);
    return failed ? 1 : 0;
}
