#pragma once
/// Registers the fighters' components (characters, player, bots, saber, joystick, camera)
/// with the type registry.
namespace sd::combat {
void RegisterCombatTypes();
}
