#pragma once

#include "engine/base/Screen.h"
#include "engine/platform/gl/GlDevice.h"
#include "engine/platform/glfw/GlfwWindow.h"
#include "engine/render/RenderSystem.h"

#include <memory>
#include <string>

/// A hidden window with a GL device for picture tests (Mesa's software renderer under Xvfb on CI). A suite opens
/// one in SetUpTestSuite (PictureTest does); where no window can be had, Available() is false and SkipReason()
/// says why.
class PictureWindow {
public:
    PictureWindow(int width, int height) : _width(width), _height(height)
    {
        _window = std::make_unique<Engine::GlfwWindow>();
        Engine::WindowSettings settings;
        settings.width = width;
        settings.height = height;
        settings.visible = false;
        settings.vsync = false;
        settings.fitToMonitor = false;
        std::string error;
        if (!_window->Open(settings, error)) {
            _skipReason = "no GL window could be opened (" + error + "); run under Xvfb to draw";
            _window.reset();
            return;
        }
        _device = std::make_unique<Engine::GlDevice>(Engine::ShaderDialect::Desktop330, 4);
        if (!_device->Initialize(error)) {
            _skipReason = "the GL context cannot draw: " + error;
            _device.reset();
            _window.reset();
        }
    }
    ~PictureWindow()
    {
        Engine::RenderSystem::Instance().SetDevice(nullptr);
        _device.reset();
        _window.reset();
    }
    PictureWindow(const PictureWindow&) = delete;
    PictureWindow& operator=(const PictureWindow&) = delete;

    bool Available() const { return _device != nullptr; }
    const std::string& SkipReason() const { return _skipReason; }
    Engine::GlDevice& Device() { return *_device; }

    /// Back to this context after a test drew on one of its own, the renderer left as it was.
    void MakeCurrent() { _window->MakeCurrent(); }

    /// Makes this context current (a test may have opened windows of its own), sets the screen to the window's
    /// size and has the renderer draw the world and the interface here.
    void Attach()
    {
        _window->MakeCurrent();
        Engine::Screen::SetSize(_width, _height);
        Engine::RenderSystem::Instance().SetDevice(_device.get());
        Engine::RenderSystem::Instance().drawInterface = true;
    }
    static void Detach() { Engine::RenderSystem::Instance().SetDevice(nullptr); }

private:
    int _width;
    int _height;
    std::unique_ptr<Engine::GlfwWindow> _window;
    std::unique_ptr<Engine::GlDevice> _device;
    std::string _skipReason;
};
