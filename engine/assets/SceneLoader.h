#pragma once

#include <string>

namespace Engine {

/// Replaces the active scene with a scene file ("Scenes/Main").
class SceneLoader {
public:
    /// Checks the file first (a damaged one changes nothing: false, with an error line); then unloads the
    /// active scene (objects marked with Scene::DontDestroyOnLoad stay), makes the new scene's roots in order
    /// and runs the creation and enable steps of all its objects. Start steps follow at the next start flush,
    /// so every creation step of the scene runs before any of its start steps.
    /// Objects of the old scene are destroyed at once: call it outside their own steps, or expect that.
    [[nodiscard]] static bool LoadScene(const std::string& path);
    /// As LoadScene, with the problem in `error` instead of the log.
    [[nodiscard]] static bool LoadSceneChecked(const std::string& path, std::string& error);
};

} // namespace Engine
