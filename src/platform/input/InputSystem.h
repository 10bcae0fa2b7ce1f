#pragma once
/// InputSystem: the input layer's place in the frame loop. In stage 1 it reads the device
/// (SDL events in windowed runs; nothing in headless runs, where only injected events
/// arrive) into the input queue and applies it. Main thread only.

#include <memory>

#include "platform/core/World.h"

namespace sd {

class InputSystem final : public WorldSystem {
public:
    class Backend {
    public:
        virtual ~Backend() = default;
        /// Queues every event the device has for this frame.
        virtual void Poll() = 0;
    };

    /// Reads SDL events (the video system must be up: the render layer's window) when
    /// `sdl` is set; otherwise only injected events.
    static std::unique_ptr<InputSystem> Create(bool sdl);
    ~InputSystem() override;

    void OnInput() override;

private:
    explicit InputSystem(std::unique_ptr<Backend> backend);
    std::unique_ptr<Backend> backend_;
};

/// Registers the input layer's types (none are components yet; kept for symmetry).
void RegisterInputTypes();

}  // namespace sd
