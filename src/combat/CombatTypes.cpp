/*
 * Describes the combat classes to the type registry: each gets a name, a base type and, where
 * listed, the fields and methods that can be reached by name. One function adds everything in a
 * single pass, enums first, then the classes, with CharacterScript and Joystick ahead of the types
 * derived from them. The names are plain strings, so the compiler checks the member behind an
 * entry but not its spelling.
 */
#include "combat/CombatTypes.h"

#include "combat/BotScript.h"
#include "combat/CamMover.h"
#include "combat/CameraScript.h"
#include "combat/CharacterScript.h"
#include "combat/DuelTestScript.h"
#include "combat/Joystick.h"
#include "combat/PlayerScript.h"
#include "combat/SaberswordScript.h"
#include "flow/AudioHelper.h"
#include "platform/anim/Animator.h"
#include "platform/anim/SpringBone.h"
#include "platform/anim/StateBehaviour.h"
#include "platform/audio/AudioSource.h"
#include "platform/core/Transform.h"
#include "platform/core/TypeBuilder.h"
#include "platform/core/TypeRegistry.h"
#include "platform/physics/Collider.h"
#include "platform/physics/Rigidbody.h"
#include "platform/render/Camera.h"
#include "platform/render/ParticleSystem.h"
#include "platform/render/SkinnedMeshRenderer.h"
#include "platform/render/TrailRenderer.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/RectTransform.h"
#include "slicing/SkeletonMeshSlicer.h"

namespace sd::combat {
void RegisterCombatTypes() {
    auto& r = TypeRegistry::Get();
    // CharacterScript stands for the whole set, which makes a repeated call do nothing. A type of
    // that name added elsewhere beforehand would cause all the rest to be skipped.
    if (r.Find("CharacterScript"))
        return;
    // The numbers are written out by hand and must follow the enum declarations. If AddForce were
    // renumbered in the header alone, its name would still give 1 here.
    r.AddEnum<MoveType>("MoveType", {{"ChangeVelocity", 0}, {"AddForce", 1}});
    r.AddEnum<AxisOptions>("AxisOptions", {{"Both", 0}, {"Horizontal", 1}, {"Vertical", 2}});
    r.AddEnum<JoystickType>("JoystickType", {{"Fixed", 0}, {"Floating", 1}, {"Dynamic", 2}});

    // Lists references, tuning values and Health, but not working state such as rb, moveForce or
    // targetRotation, which the class sets for itself while running. springBone is declared in
    // SliceVictim, so the cast turns its member pointer into one of CharacterScript, a conversion
    // C++ allows from base to derived class. Jump, StartAttack, EndAttack and Die are virtual:
    // calling them through these pointers runs the override of a derived fighter.
    r.Add<CharacterScript, slicing::SliceVictim>("CharacterScript")
        .Field("jumpSound", &CharacterScript::jumpSound)
        .Field("dieSound", &CharacterScript::dieSound)
        .Field("handSlot", &CharacterScript::handSlot)
        .Field("leftHandSlot", &CharacterScript::leftHandSlot)
        .Field("slicer", &CharacterScript::slicer)
        .Field("springBone",
               static_cast<Ref<SpringBone> CharacterScript::*>(&slicing::SliceVictim::springBone))
        .Field("anim", &CharacterScript::anim)
        .Field("Lightsaber", &CharacterScript::Lightsaber)
        .Field("LeftLightsaber", &CharacterScript::LeftLightsaber)
        .Field("BloodParticle", &CharacterScript::BloodParticle)
        .Field("moveSpeed", &CharacterScript::moveSpeed)
        .Field("moveSpeedOnAttack", &CharacterScript::moveSpeedOnAttack)
        .Field("rotSpeed", &CharacterScript::rotSpeed)
        .Field("startJumpZone", &CharacterScript::startJumpZone)
        .Field("jumpImpulse", &CharacterScript::jumpImpulse)
        .Field("wallCollisionMult", &CharacterScript::wallCollisionMult)
        .Field("charCollisionMult", &CharacterScript::charCollisionMult)
        .Field("addForceDown", &CharacterScript::addForceDown)
        .Field("maxAddForce", &CharacterScript::maxAddForce)
        .Field("Health", &CharacterScript::Health)
        .Field("CurrentEnemy", &CharacterScript::CurrentEnemy)
        .Method("Jump", &CharacterScript::Jump)
        .Method("StartAttack", &CharacterScript::StartAttack)
        .Method("EndAttack", &CharacterScript::EndAttack)
        .Method("Die", &CharacterScript::Die)
        .Method("WinStateActive", &CharacterScript::WinStateActive)
        .Method("SetItems", &CharacterScript::SetItems)
        .Method("UpdateSabersword", &CharacterScript::UpdateSabersword);
    // Name and base are enough: the class has no fields, and it reaches the fighter through
    // GetComponent rather than by a registered method.
    r.Add<AnimStateBehavior, StateBehaviour>("AnimStateBehavior");

    // LiveInstance receives the address of the static reference, not its current value, so it
    // stays valid as players come and go. Members inherited from CharacterScript are not listed
    // again.
    r.Add<PlayerScript, CharacterScript>("PlayerScript")
        .LiveInstance(&PlayerScript::Instance)
        .Method("BiteClosestEnemy", &PlayerScript::BiteClosestEnemy)
        .Method("ReInitPlayer", &PlayerScript::ReInitPlayer);

    // The strings repeat the member names letter for letter, changeToJump and Bited included;
    // renaming a member means deciding whether the string may change too. Registration checks no
    // values, so nothing here keeps choiceTimeMin below choiceTimeMax.
    r.Add<BotScript, CharacterScript>("BotScript")
        .Field("slowScale", &BotScript::slowScale)
        .Field("randColors", &BotScript::randColors)
        .Field("randBotPrefab", &BotScript::randBotPrefab)
        .Field("randBots", &BotScript::randBots)
        .Field("botWall", &BotScript::botWall)
        .Field("randWeapons", &BotScript::randWeapons)
        .Field("wallDownSpeed", &BotScript::wallDownSpeed)
        .Field("moneyReward", &BotScript::moneyReward)
        .Field("choiceTimeMin", &BotScript::choiceTimeMin)
        .Field("choiceTimeMax", &BotScript::choiceTimeMax)
        .Field("attackDist", &BotScript::attackDist)
        .Field("maxLongDist", &BotScript::maxLongDist)
        .Field("chanceToFake", &BotScript::chanceToFake)
        .Field("chanceToStop", &BotScript::chanceToStop)
        .Field("chanceToChasing", &BotScript::chanceToChasing)
        .Field("changeToJump", &BotScript::changeToJump)
        .Field("chasingEnemy", &BotScript::chasingEnemy)
        .Field("stopped", &BotScript::stopped)
        .Field("faking", &BotScript::faking)
        .Field("oneJump", &BotScript::oneJump)
        .Method("Bited", &BotScript::Bited)
        .Method("ReInitBot", &BotScript::ReInitBot);
    // These two expose no fields or methods, just their names and the Behaviour base.
    r.Add<BuildBot, Behaviour>("BuildBot");
    r.Add<CharBuildHelper, Behaviour>("CharBuildHelper");

    // CharacterScript's entry above already holds references to this type, so a reference field
    // may be registered before the class it points to. Owner is listed as a field, although
    // UpdateSabersword hands the owner over in code through SetOwner.
    r.Add<SaberswordScript, slicing::SliceWeapon>("SaberswordScript")
        .Field("attackSound", &SaberswordScript::attackSound)
        .Field("saberColisionParticle", &SaberswordScript::saberColisionParticle)
        .Field("clashSound", &SaberswordScript::clashSound)
        .Field("humSound", &SaberswordScript::humSound)
        .Field("trail", &SaberswordScript::trail)
        .Field("waitTime", &SaberswordScript::waitTime)
        .Field("bladeTransform", &SaberswordScript::bladeTransform)
        .Field("planeMode", &SaberswordScript::planeMode)
        .Field("DebugPlane", &SaberswordScript::DebugPlane)
        .Field("Owner", &SaberswordScript::Owner)
        .Method("Off", &SaberswordScript::Off);

    // axisOptions uses the AxisOptions enum added at the top. LiveInstance follows the fields here
    // but comes first for PlayerScript; its place in the chain is free.
    r.Add<Joystick, Behaviour>("Joystick")
        .Field("OnUseStart", &Joystick::OnUseStart)
        .Field("OnUseEnd", &Joystick::OnUseEnd)
        .Field("handleRange", &Joystick::handleRange)
        .Field("deadZone", &Joystick::deadZone)
        .Field("axisOptions", &Joystick::axisOptions)
        .Field("snapX", &Joystick::snapX)
        .Field("snapY", &Joystick::snapY)
        .Field("background", &Joystick::background)
        .Field("handle", &Joystick::handle)
        .LiveInstance(&Joystick::Instance)
        .Method("ClearInput", &Joystick::ClearInput);
    // The fixed and floating kinds list nothing of their own; their settings are the ones given
    // for Joystick.
    r.Add<FixedJoystick, Joystick>("FixedJoystick");
    r.Add<FloatingJoystick, Joystick>("FloatingJoystick");
    r.Add<DynamicJoystick, Joystick>("DynamicJoystick")
        .Field("moveThreshold", &DynamicJoystick::moveThreshold);
    // Derives from Joystick, not from DynamicJoystick, so it needs its own moveThreshold entry.
    // joystickType takes its names from the JoystickType table above.
    r.Add<VariableJoystick, Joystick>("VariableJoystick")
        .Field("moveThreshold", &VariableJoystick::moveThreshold)
        .Field("joystickType", &VariableJoystick::joystickType)
        .Method("SetMode", &VariableJoystick::SetMode);

    // The goal pose, velocity, winCamOffset and thisCamera are left out because Awake, Start and
    // the frame updates fill them. Of the public methods only WinEffect is offered by name;
    // GetCamToTarget and SetToFakeCamera deal in raw pointers and are called directly from
    // WinStateActive.
    r.Add<CameraScript, Behaviour>("CameraScript")
        .Field("winParticle", &CameraScript::winParticle)
        .Field("winCamera", &CameraScript::winCamera)
        .Field("rotSpeed", &CameraScript::rotSpeed)
        .Field("targetsPointOffset", &CameraScript::targetsPointOffset)
        .Field("minDist", &CameraScript::minDist)
        .Field("viewScale", &CameraScript::viewScale)
        .Field("smoothTime", &CameraScript::smoothTime)
        .Field("manyTargetsLogic", &CameraScript::manyTargetsLogic)
        .Field("Targets", &CameraScript::Targets)
        .LiveInstance(&CameraScript::Instance)
        .Method("WinEffect", &CameraScript::WinEffect);
    // Only the two speeds are offered; yaw and pitch build up from zero, and Start records
    // camStartRot.
    r.Add<CamMover, Behaviour>("CamMover")
        .Field("TurnSpeed", &CamMover::TurnSpeed)
        .Field("MoveSpeed", &CamMover::MoveSpeed);

    r.Add<DuelTestScript, Behaviour>("DuelTestScript")
        .Field("colorID", &DuelTestScript::colorID)
        .Field("weaponID", &DuelTestScript::weaponID);
}

}  // namespace sd::combat
