/*
 * Makes the UI types known by name: enumerations first, then the asset types with their loaders,
 * then the components with their fields and callable methods. Each entry ties a string to a C++
 * type, a member pointer or a method, so a new member needs its own entry here before it can be
 * found by name. Graphic comes ahead of Image, VideoImage and Text, which name it as their base.
 */
#include "platform/ui/UiTypes.h"

#include "platform/core/Assert.h"
#include "platform/core/Assets.h"
#include "platform/core/TypeBuilder.h"
#include "platform/ui/Button.h"
#include "platform/ui/Canvas.h"
#include "platform/ui/Draggable.h"
#include "platform/ui/Font.h"
#include "platform/ui/GridLayoutGroup.h"
#include "platform/ui/Image.h"
#include "platform/ui/RectMask.h"
#include "platform/ui/RectTransform.h"
#include "platform/ui/ScrollRect.h"
#include "platform/ui/Sprite.h"
#include "platform/ui/SpriteSheet.h"
#include "platform/ui/Text.h"
#include "platform/ui/VideoImage.h"
#include "platform/video/VideoPlayer.h"

namespace sd {

void RegisterUiTypes() {
    SD_ASSERT_MAIN_THREAD();
    auto& r = TypeRegistry::Get();
    // RectTransform stands for the whole set: once it is found, nothing below runs, the loaders
    // included.
    if (r.Find("RectTransform"))
        return;  // already registered (tests register per fixture)

    // The pairs in these lists are written by hand. Each number must equal the value of its
    // enumerator, and a new enumerator needs a pair here as well.
    r.AddEnum<CanvasRenderMode>("CanvasRenderMode",
                                {{"ScreenSpaceOverlay", 0}, {"ScreenSpaceCamera", 1}});
    r.AddEnum<CanvasScaleMode>("CanvasScaleMode",
                               {{"ConstantPixelSize", 0}, {"ScaleWithScreenSize", 1}});
    r.AddEnum<ImageType>("ImageType", {{"Simple", 0}, {"Sliced", 1}, {"Filled", 2}});
    r.AddEnum<FillMethod>(
        "FillMethod",
        {{"Horizontal", 0}, {"Vertical", 1}, {"Radial90", 2}, {"Radial180", 3}, {"Radial360", 4}});
    // Numbered row by row with three columns: LowerCenter is 2 * 3 + 1 = 7. Text::Populate gets
    // row and column back by dividing by three, so these values cannot be renumbered on their own.
    r.AddEnum<TextAnchor>("TextAnchor", {{"UpperLeft", 0},
                                         {"UpperCenter", 1},
                                         {"UpperRight", 2},
                                         {"MiddleLeft", 3},
                                         {"MiddleCenter", 4},
                                         {"MiddleRight", 5},
                                         {"LowerLeft", 6},
                                         {"LowerCenter", 7},
                                         {"LowerRight", 8}});
    r.AddEnum<GridConstraint>("GridConstraint", {{"Flexible", 0}, {"FixedColumnCount", 1}});

    // The asset types are added without fields, as their loaders fill them from files.
    r.Add<Sprite>("Sprite");
    r.Add<SpriteSheet>("SpriteSheet");
    r.Add<Font>("Font");
    // Loaders are bound to the requested type, not to a file extension. That matters because a
    // sprite and a sprite sheet can both be described in JSON.
    Assets::RegisterLoader<Sprite>(Sprite::LoadAsset);
    Assets::RegisterLoader<SpriteSheet>(SpriteSheet::LoadAsset);
    Assets::RegisterLoader<Font>(Font::LoadAsset);

    // The strings are the lookup names. Renaming a C++ member leaves them as they are, while
    // changing a string changes the name that callers must use.
    r.Add<RectTransform, Component>("RectTransform")
        .Field("anchorMin", &RectTransform::anchorMin)
        .Field("anchorMax", &RectTransform::anchorMax)
        .Field("pivot", &RectTransform::pivot)
        .Field("anchoredPosition", &RectTransform::anchoredPosition)
        .Field("sizeDelta", &RectTransform::sizeDelta)
        .Method("SetAsLastSibling", &RectTransform::SetAsLastSibling);
    r.Add<Canvas, Behaviour>("Canvas")
        .Field("renderMode", &Canvas::renderMode)
        .Field("worldCamera", &Canvas::worldCamera)
        .Field("sortOrder", &Canvas::sortOrder)
        .Field("scaleMode", &Canvas::scaleMode)
        .Field("referenceResolution", &Canvas::referenceResolution)
        .Field("matchWidthOrHeight", &Canvas::matchWidthOrHeight)
        .Field("constantScaleFactor", &Canvas::constantScaleFactor);
    // Fields common to drawn components are listed once, here. The types below that name Graphic
    // as their base add only their own.
    r.Add<Graphic, Behaviour>("Graphic")
        .Field("color", &Graphic::color)
        .Field("raycastTarget", &Graphic::raycastTarget);
    r.Add<Image, Graphic>("Image")
        .Field("sprite", &Image::sprite)
        .Field("type", &Image::type)
        .Field("fillMethod", &Image::fillMethod)
        .Field("fillOrigin", &Image::fillOrigin)
        .Field("fillClockwise", &Image::fillClockwise)
        .Field("fillAmount", &Image::fillAmount);
    // Only the player is listed. The copied picture and the number of the shown frame are private
    // working state that Populate fills from the player.
    r.Add<VideoImage, Graphic>("VideoImage").Field("player", &VideoImage::player);
    // The layout result and the logged-once flag stay out for the same reason. A null font is a
    // valid value and means the default face.
    r.Add<Text, Graphic>("Text")
        .Field("text", &Text::text)
        .Field("font", &Text::font)
        .Field("fontSize", &Text::fontSize)
        .Field("lineSpacing", &Text::lineSpacing)
        .Field("alignment", &Text::alignment)
        .Field("wrap", &Text::wrap)
        .Field("richText", &Text::richText)
        .Field("spriteSheet", &Text::spriteSheet);
    // Press and SetInteractable are registered as methods, so they can be found by name beside the
    // fields.
    r.Add<Button, Behaviour>("Button")
        .Field("interactable", &Button::interactable)
        .Field("targetGraphic", &Button::targetGraphic)
        .Field("normalColor", &Button::normalColor)
        .Field("pressedColor", &Button::pressedColor)
        .Field("disabledColor", &Button::disabledColor)
        .Field("onClick", &Button::onClick)
        .Method("Press", &Button::Press)
        .Method("SetInteractable", &Button::SetInteractable);
    r.Add<ScrollRect, Behaviour>("ScrollRect")
        .Field("content", &ScrollRect::content)
        .Field("viewport", &ScrollRect::viewport)
        .Field("horizontal", &ScrollRect::horizontal)
        .Field("vertical", &ScrollRect::vertical)
        .Field("inertia", &ScrollRect::inertia)
        .Field("decelerationRate", &ScrollRect::decelerationRate);
    // No field is listed, so the name and the base are all that is registered for this component.
    r.Add<RectMask, Behaviour>("RectMask");
    r.Add<Draggable, Behaviour>("Draggable").Field("onDrop", &Draggable::onDrop);
    // A record names no base type, unlike the components around it, and each of its four sides is
    // a separate field.
    r.AddRecord<RectOffset>("RectOffset")
        .Field("left", &RectOffset::left)
        .Field("right", &RectOffset::right)
        .Field("top", &RectOffset::top)
        .Field("bottom", &RectOffset::bottom);
    r.Add<GridLayoutGroup, Behaviour>("GridLayoutGroup")
        .Field("cellSize", &GridLayoutGroup::cellSize)
        .Field("spacing", &GridLayoutGroup::spacing)
        .Field("padding", &GridLayoutGroup::padding)
        .Field("constraint", &GridLayoutGroup::constraint)
        .Field("constraintCount", &GridLayoutGroup::constraintCount)
        .Field("fitContent", &GridLayoutGroup::fitContent);
}

}  // namespace sd
