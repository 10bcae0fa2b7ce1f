/*
 * Describes the hub and level screens' components and the tutorials' enums to the shared type
 * registry, so that their members are known there by string names. The single function makes one
 * chained registration per type: Add names a class and its base, Field ties a string to a data
 * member, Method ties one to a member function, and LiveInstance passes the address of the class's
 * static Instance reference. The strings are independent of the C++ names, so renaming a member
 * leaves its registered name as it was, while editing a string changes the name the registry
 * knows.
 */
#include "meta/MetaTypes.h"

#include "flow/AudioHelper.h"
#include "meta/EndUI.h"
#include "meta/GameUI.h"
#include "meta/HubUI.h"
#include "meta/Item.h"
#include "meta/MoneyUI.h"
#include "meta/TutorHand.h"
#include "meta/TutorHub.h"
#include "meta/TutorLevel.h"
#include "meta/catalogue/Catalogues.h"
#include "platform/anim/Animator.h"
#include "platform/core/Template.h"
#include "platform/core/TypeBuilder.h"
#include "platform/render/ParticleSystem.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Text.h"
#include "platform/video/VideoClip.h"
#include "platform/video/VideoPlayer.h"

namespace sd::meta {

// The registry is held by reference, so each chain below adds to the shared object and not to a
// local copy. A new component field stays unknown to the registry until a line for it is added
// here.
void RegisterMetaTypes() {
    auto& r = TypeRegistry::Get();
    // Instance is a static Ref that the MoneyUI constructor fills, so it is passed by address next
    // to the per-object field rather than as a Field of its own.
    r.Add<MoneyUI, Behaviour>("MoneyUI")
        .Field("moneyText", &MoneyUI::moneyText)
        .LiveInstance(&MoneyUI::Instance);
    // Data only: the three fields are registered without any method or live instance.
    r.Add<ProgBarStage, Behaviour>("ProgBarStage")
        .Field("past", &ProgBarStage::past)
        .Field("current", &ProgBarStage::current)
        .Field("future", &ProgBarStage::future);
    // NextStage is registered beside the data, so it can be bound by its string name as well as
    // called from C++.
    r.Add<ProgBarScript, Behaviour>("ProgBarScript")
        .Field("layoutTransform", &ProgBarScript::layoutTransform)
        .Field("fillImage", &ProgBarScript::fillImage)
        .Field("stagePrefab", &ProgBarScript::stagePrefab)
        .Field("CurrentStage", &ProgBarScript::CurrentStage)
        .Method("NextStage", &ProgBarScript::NextStage);
    // Registers data only. The named call that stops the bar, StopCircleBar, belongs to EndUI
    // below, which also registers a circleBar field.
    r.Add<CircleBar, Behaviour>("CircleBar")
        .Field("arrowSpeed", &CircleBar::arrowSpeed)
        .Field("prefix", &CircleBar::prefix)
        .Field("suffix", &CircleBar::suffix)
        .Field("maxFill", &CircleBar::maxFill)
        .Field("circlesRoot", &CircleBar::circlesRoot)
        .Field("currentCircleText", &CircleBar::currentCircleText)
        .Field("arrow", &CircleBar::arrow)
        .Field("minFakeArrow", &CircleBar::minFakeArrow)
        .Field("maxFakeArrow", &CircleBar::maxFakeArrow)
        .Field("currentValue", &CircleBar::currentValue)
        .Field("direction", &CircleBar::direction);
    // Three handlers are registered by name here, so renaming one of these strings also means
    // changing whatever refers to the handler by that string.
    r.Add<EndUI, Behaviour>("EndUI")
        .Field("scaleSpeed", &EndUI::scaleSpeed)
        .Field("waitForShowTime", &EndUI::waitForShowTime)
        .Field("winUI", &EndUI::winUI)
        .Field("loseUI", &EndUI::loseUI)
        .Field("NextBtn", &EndUI::NextBtn)
        .Field("StopCircleBarBtn", &EndUI::StopCircleBarBtn)
        .Field("circleBar", &EndUI::circleBar)
        .Field("moneyText", &EndUI::moneyText)
        .Field("tickSound", &EndUI::tickSound)
        .Field("stopSound", &EndUI::stopSound)
        .Field("coinsSound", &EndUI::coinsSound)
        .LiveInstance(&EndUI::Instance)
        .Method("StopCircleBar", &EndUI::StopCircleBar)
        .Method("NextClick", &EndUI::NextClick)
        .Method("Hide", &EndUI::Hide);
    // Has no LiveInstance, unlike EndUI and GameUI; GameUI below registers a newItemUI field
    // instead.
    r.Add<NewItemUI, Behaviour>("NewItemUI")
        .Field("scaleSpeed", &NewItemUI::scaleSpeed)
        .Field("fillSpeed", &NewItemUI::fillSpeed)
        .Field("percentText", &NewItemUI::percentText)
        .Field("rewardsData", &NewItemUI::rewardsData)
        .Field("newItem", &NewItemUI::newItem)
        .Field("nextBtn", &NewItemUI::nextBtn)
        .Field("unlockSound", &NewItemUI::unlockSound)
        .Field("burstEffect", &NewItemUI::burstEffect);
    // Registers its newItemUI, progBarScript and endUI members as fields, next to its own live
    // instance.
    r.Add<GameUI, Behaviour>("GameUI")
        .Field("EightImage", &GameUI::EightImage)
        .Field("currentLevelText", &GameUI::currentLevelText)
        .Field("newItemUI", &GameUI::newItemUI)
        .Field("progBarScript", &GameUI::progBarScript)
        .Field("endUI", &GameUI::endUI)
        .LiveInstance(&GameUI::Instance)
        .Method("RestartLevel", &GameUI::RestartLevel);
    // Only the tile's pictures, lock parts, kind and ID are registered. Its Slot, the IsDragging
    // and IsMoving flags and the click measurements are left out: they describe what is happening
    // to a tile at run time. TryBuyWeapon is here because the buy button is bound to it.
    r.Add<Item, Behaviour>("Item")
        .Field("image", &Item::image)
        .Field("newItemImage", &Item::newItemImage)
        .Field("backImage", &Item::backImage)
        .Field("lockUI", &Item::lockUI)
        .Field("BuyBtn", &Item::BuyBtn)
        .Field("priceText", &Item::priceText)
        .Field("ItemType", &Item::ItemType)
        .Field("ItemID", &Item::ItemID)
        .Field("raycastImage", &Item::raycastImage)
        .Method("TryBuyWeapon", &Item::TryBuyWeapon);
    // Item and scroll are left out on purpose of their origin: SetItem gives the slot its tile,
    // and the scroll view is found when the slot is created.
    r.Add<Slot, Behaviour>("Slot")
        .Field("lockImage", &Slot::lockImage)
        .Field("SlotID", &Slot::SlotID);
    // The slot lists and scroll views that TutorHub reads from the hub, such as WeaponsSlots and
    // ColorsScroll, are not registered here; the registered fields cover the settings, buttons,
    // tabs, grids, equipment slots and sounds. Each tab has both an Open method and a Click
    // method, and the two are separate names.
    r.Add<HubUI, Behaviour>("HubUI")
        .Field("craftEffect", &HubUI::craftEffect)
        .Field("ChoosenWeaponEffect", &HubUI::ChoosenWeaponEffect)
        .Field("IsDragSystem", &HubUI::IsDragSystem)
        .Field("ClickTimeDeltaMax", &HubUI::ClickTimeDeltaMax)
        .Field("ClickMoveDistMax", &HubUI::ClickMoveDistMax)
        .Field("FlyTime", &HubUI::FlyTime)
        .Field("ItemPrefabs", &HubUI::ItemPrefabs)
        .Field("PlayBtn", &HubUI::PlayBtn)
        .Field("ColorsTab", &HubUI::ColorsTab)
        .Field("WeaponsTab", &HubUI::WeaponsTab)
        .Field("BodiesTab", &HubUI::BodiesTab)
        .Field("ColorsBtn", &HubUI::ColorsBtn)
        .Field("WeaponsBtn", &HubUI::WeaponsBtn)
        .Field("BodiesBtn", &HubUI::BodiesBtn)
        .Field("ColorsContentGrid", &HubUI::ColorsContentGrid)
        .Field("WeaponsContentGrid", &HubUI::WeaponsContentGrid)
        .Field("BodiesContentGrid", &HubUI::BodiesContentGrid)
        .Field("ColorSlot", &HubUI::ColorSlot)
        .Field("BodySlot", &HubUI::BodySlot)
        .Field("BodyDemo", &HubUI::BodyDemo)
        .Field("CurrentDemoAttack", &HubUI::CurrentDemoAttack)
        .Field("buySound", &HubUI::buySound)
        .Field("deniedSound", &HubUI::deniedSound)
        .Field("equipSound", &HubUI::equipSound)
        .Field("craftSound", &HubUI::craftSound)
        .LiveInstance(&HubUI::Instance)
        .Method("OpenBodiesTab", &HubUI::OpenBodiesTab)
        .Method("OpenColorsTab", &HubUI::OpenColorsTab)
        .Method("OpenWeaponsTab", &HubUI::OpenWeaponsTab)
        .Method("BodiesTabClick", &HubUI::BodiesTabClick)
        .Method("ColorsTabClick", &HubUI::ColorsTabClick)
        .Method("WeaponsTabClick", &HubUI::WeaponsTabClick)
        .Method("PlayClick", &HubUI::PlayClick);
    // The numbers repeat the values of the enum in TutorHand.h and must be kept equal to them by
    // hand. The same numbers drive the hand's animator: Eight is registered as 4, and SetState
    // writes 4 to the animator's State parameter.
    r.AddEnum<HandState>(
        "HandState",
        {{"Static", 0}, {"Clicking", 1}, {"ClickDown", 2}, {"ClickUp", 3}, {"Eight", 4}});
    // The names are the same words TutorHubStepName logs, so a new step needs an entry both here
    // and in that switch.
    r.AddEnum<TutorHubSteps>("TutorHubSteps", {{"SetBody", 0},
                                               {"OpenColors", 1},
                                               {"SetColor", 2},
                                               {"OpenWeapons", 3},
                                               {"BuyWeapons", 4},
                                               {"ClickPlay", 5},
                                               {"End", 6}});
    // The enum lives in the combat namespace but is registered under its bare name, which must
    // therefore not clash with another registered enum.
    r.AddEnum<combat::TutorLevelStep>("TutorLevelStep",
                                      {{"Move", 0}, {"Jump", 1}, {"AttackBot", 2}, {"End", 3}});
    // Behaviour is named as the base although the class derives from combat::PointingHand. Hide
    // can be given as a plain member pointer because it has one form; HandPoint and MoveFromTo are
    // overloaded, so registering one of them would need a cast to pick the overload.
    r.Add<TutorHand, Behaviour>("TutorHand")
        .Field("hand", &TutorHand::hand)
        .Field("canvas", &TutorHand::canvas)
        .Field("anim", &TutorHand::anim)
        .Field("gesturing", &TutorHand::gesturing)
        .Field("gestureFrom", &TutorHand::gestureFrom)
        .Field("gestureTo", &TutorHand::gestureTo)
        .Field("following", &TutorHand::following)
        .LiveInstance(&TutorHand::Instance)
        .Method("Hide", &TutorHand::Hide);
    // CurrentStep is the only field, because the tour reaches buttons, slots and scroll views
    // through HubUI::Instance. The live instance is empty once the tour is done.
    r.Add<TutorHub, Behaviour>("TutorHub")
        .Field("CurrentStep", &TutorHub::CurrentStep)
        .LiveInstance(&TutorHub::Instance);
    // The string and the member differ here: the registered name CurrentStep is bound to
    // TutorLevel::Step. Searching for the string in the class will not find the member.
    r.Add<TutorLevel, Behaviour>("TutorLevel")
        .Field("clips", &TutorLevel::clips)
        .Field("mainWordColor", &TutorLevel::mainWordColor)
        .Field("tutorText", &TutorLevel::tutorText)
        .Field("videoPlayer", &TutorLevel::videoPlayer)
        .Field("stepSound", &TutorLevel::stepSound)
        .Field("CurrentStep", &TutorLevel::Step)
        .Field("colorStr", &TutorLevel::colorStr)
        .LiveInstance(&TutorLevel::Instance);
}

}  // namespace sd::meta
