/*
 * Plays the hub and the end screen, at most one gesture a turn, reading the state of the screen
 * afresh from the scene's objects each time. In the hub the steps are tried in a fixed order
 * (weapons, colour, body, play button), and the first that uses the turn ends it. On the end
 * screen it waits for the wheel's best moment, then for the next button. Begin clears what belongs
 * to one visit, while the memory of having seen the hub and of what was put on lasts across
 * visits.
 */
#include "autoplay/HubSlice.h"

#include <algorithm>
#include <charconv>
#include <limits>
#include <vector>

#include "platform/core/GameObject.h"
#include "platform/core/Log.h"
#include "platform/core/Ref.h"
#include "platform/core/Time.h"
#include "platform/core/Transform.h"
#include "platform/ui/Text.h"

namespace sd::autoplay {
namespace {

// The leading whole number of a label ("200 <sprite=0>", "1,250" reads 1250); nothing when
// it opens with no digit.
std::optional<int> Number(std::string_view text) {
    long long value = 0;
    bool any = false;
    for (char ch : text) {
        // A comma counts as a thousands separator only after a digit, so ",5" gives nothing.
        if (ch == ',' && any)
            continue;
        if (ch < '0' || ch > '9')
            break;
        any = true;
        value = value * 10 + (ch - '0');
        // Checked after each digit, so the value is at most the int limit before the next
        // multiplication and cannot overflow a long long. A number too large gives nothing instead
        // of a wrong price.
        if (value > std::numeric_limits<int>::max())
            return std::nullopt;
    }
    return any ? std::optional<int>(static_cast<int>(value)) : std::nullopt;
}

// The item ID in a tile's name ("WeaponTile3" of kind "Weapon" is 3); nothing for another
// kind or a flying copy.
std::optional<int> TileID(const GameObject& go, std::string_view kind) {
    const std::string prefix = std::string(kind) + "Tile";
    if (!go.name.starts_with(prefix))
        return std::nullopt;
    const std::string_view rest = std::string_view(go.name).substr(prefix.size());
    int id = -1;
    const auto [end, ec] = std::from_chars(rest.data(), rest.data() + rest.size(), id);
    // The digits must run to the end of the name: "WeaponTile3" passes, while "WeaponTile3Copy"
    // and a bare "WeaponTile" give nothing.
    if (ec != std::errc() || end != rest.data() + rest.size() || id < 0)
        return std::nullopt;
    return id;
}

Component* First(std::string_view type) {
    const std::vector<Component*> all = Eyes::FindAll(type);
    return all.empty() ? nullptr : all.front();
}

GameObject* RefObject(const Component* c, std::string_view field) {
    const auto* ref = c ? Eyes::Field<Ref<GameObject>>(*c, field) : nullptr;
    return ref ? ref->Get() : nullptr;
}

std::string RefText(const Component* c, std::string_view field) {
    const auto* ref = c ? Eyes::Field<Ref<Text>>(*c, field) : nullptr;
    const Text* t = ref ? ref->Get() : nullptr;
    return t ? t->text : std::string();
}

// A tile on a page, not one in an equipment slot or on its way there.
struct Tile {
    int id = -1;
    GameObject* go = nullptr;
};

// A tile is told by its parent: that object must carry a "Slot" whose SlotID is 0 or more. A tile
// without a parent, or under a parent with no slot, is left out.
std::vector<Tile> PageTiles(std::string_view kind) {
    std::vector<Tile> tiles;
    for (Component* item : Eyes::FindAll("Item")) {
        GameObject* go = item->gameObject();
        const auto id = TileID(*go, kind);
        Transform* parent = go->transform()->parent();
        Component* slot = nullptr;
        if (parent)
            for (const auto& c : parent->gameObject()->Components())
                if (Eyes::IsA(*c, "Slot"))
                    slot = c.get();
        const auto* slotID = slot ? Eyes::Field<std::int32_t>(*slot, "SlotID") : nullptr;
        if (id && slotID && *slotID >= 0)
            tiles.push_back({*id, go});
    }
    return tiles;
}

// Where to press `target` so the press lands inside the page's visible part; nothing when
// too little of it shows.
std::optional<Vec2> Visible(GameObject* target, GameObject* page) {
    const auto rect = Eyes::ScreenRect(target);
    if (!rect)
        return std::nullopt;
    const auto view = Eyes::ScreenRect(page);
    if (!view)
        return rect->center();
    const UiRect shown = UiRect::Intersect(*rect, *view);
    // Measured by area: a 200 by 200 tile with 100 px of its height showing has half in view and
    // is pressed at the middle of that half; with 60 px showing (0.3) it has to be scrolled first.
    if (shown.width * shown.height < 0.4f * rect->width * rect->height)
        return std::nullopt;
    return shown.center();
}

// A drag through the page that brings `target` toward its middle, held at the end so the
// page does not coast on.
void ScrollTo(Turn& turn, GameObject* target, GameObject* page, const std::string& tile) {
    const auto rect = Eyes::ScreenRect(target);
    const auto view = Eyes::ScreenRect(page);
    if (!rect || !view)
        return;
    const float limit = view->height * 0.4f;
    // In a view 1000 px high, a tile 700 px below the middle gives a drag of 400 px up, from 200
    // below the centre to 200 above it. A far tile therefore takes several turns.
    const float dy = std::clamp(view->center().y - rect->center().y, -limit, limit);
    const Vec2 from = view->center() - Vec2(0.0f, dy * 0.5f);
    log::Info("autoplay: scroll to {}", tile);
    // The end point comes four times: the first is the way there, and the other three become one
    // motionless move each before the lift.
    turn.hands.Drag({from, from + Vec2(0.0f, dy), from + Vec2(0.0f, dy), from + Vec2(0.0f, dy),
                     from + Vec2(0.0f, dy)});
}

// Returns false when the object has no rectangle on the screen, so a caller marks its action done
// only after a tap was asked for.
bool Tap(Turn& turn, GameObject* go) {
    const auto rect = Eyes::ScreenRect(go);
    if (!rect)
        return false;
    turn.hands.Tap(rect->center(), Hands::kMinTapFrames);
    return true;
}

}  // namespace

bool HubSlice::Wants(const Eyes&) const {
    if (Eyes::SceneName() == "HUB") {
        cameFromHub_ = true;
        return true;
    }
    // A run started straight in a level plays that level over (the fight slice's restart);
    // one that came through the hub goes back to it.
    return cameFromHub_ &&
           (Eyes::FindActive("StopCircleBarBtn") || Eyes::FindActive("NewItemNextBtn"));
}

void HubSlice::Begin() {
    nextAt_.reset();
    played_ = false;
    stopped_ = false;
    nexted_ = false;
    shopped_ = dressedColor_ = dressedBody_ = false;
}

void HubSlice::Play(Turn& turn) {
    if (turn.hands.Busy())
        return;
    if (Eyes::SceneName() == "HUB")
        PlayHub(turn);
    else
        PlayEnd(turn);
}

void HubSlice::PlayHub(Turn& turn) {
    if (played_ || First("LoadScreen"))
        return;
    // A tile on its way to a slot: the fighter is rebuilt when it lands.
    if (Eyes::FindActive("ColorTileCopy") || Eyes::FindActive("BodyTileCopy"))
        return;
    // The first wait runs from the first turn that gets past the checks above, so time spent on
    // the load screen does not count toward it.
    if (!nextAt_)
        nextAt_ = Time::time + kFirstAfter;
    if (Time::time < *nextAt_)
        return;
    // Set before the action, because Dress replaces it with a longer wait after a drag.
    nextAt_ = Time::time + kEvery;
    // True means the turn is used up, be it by a tab tap, a scroll or the action itself. The play
    // button is reached only when all three have nothing left to do.
    if (Shop(turn) || Dress(turn, "Color") || Dress(turn, "Body"))
        return;
    if (GameObject* play = Eyes::FindActive("PlayBtn"); play && Tap(turn, play)) {
        log::Info("autoplay: play");
        played_ = true;
    }
}

// Works over several turns: one opens the weapons tab, and later ones scroll, buy or equip until
// no tile qualifies. Every turn picks its target again from the page as it stands.
bool HubSlice::Shop(Turn& turn) {
    Component* hub = First("HubUI");
    GameObject* page = RefObject(hub, "WeaponsTab");
    if (!page)
        return false;
    if (!page->activeInHierarchy()) {
        // The weapons are looked at once a visit: each buy changes what the money covers.
        if (shopped_)
            return false;
        GameObject* tab = Eyes::FindActive("WeaponsBtn");
        return tab && Tap(turn, tab);
    }
    const std::optional<int> money = Number(RefText(First("MoneyUI"), "moneyText"));
    GameObject* effect = RefObject(hub, "ChoosenWeaponEffect");
    // The equipped weapon is read from the name of the tile the effect hangs under. At -1 any
    // bought weapon counts as better.
    int equipped = -1;
    if (effect && effect->transform()->parent())
        if (const auto id = TileID(*effect->transform()->parent()->gameObject(), "Weapon"))
            equipped = *id;

    // These point into the tile list below, which must not change while they are in use.
    const Tile* cheapest = nullptr;
    GameObject* cheapestBtn = nullptr;
    int cheapestPrice = 0;
    const Tile* better = nullptr;
    const std::vector<Tile> tiles = PageTiles("Weapon");
    for (const Tile& t : tiles) {
        Component* item = nullptr;
        for (const auto& c : t.go->Components())
            if (Eyes::IsA(*c, "Item"))
                item = c.get();
        GameObject* buy = RefObject(item, "BuyBtn");
        // An active buy button marks a weapon as not yet bought. With 500 in money and prices 300
        // (ID 4), 200 (ID 6) and 200 (ID 5), ID 5 wins: the lowest price first, then the lower ID.
        // If price or money cannot be read, the tile is passed over.
        if (buy && buy->activeInHierarchy()) {
            const std::optional<int> price = Number(RefText(item, "priceText"));
            if (price && money && *price <= *money &&
                (!cheapest || *price < cheapestPrice ||
                 (*price == cheapestPrice && t.id < cheapest->id))) {
                cheapest = &t;
                cheapestBtn = buy;
                cheapestPrice = *price;
            }
        } else if (t.id > equipped && (!better || t.id > better->id)) {
            better = &t;
        }
    }
    // Buying goes before equipping; a better bought weapon is taken only when nothing can be
    // afforded.
    GameObject* target = cheapest ? cheapestBtn : better ? better->go : nullptr;
    if (!target) {
        shopped_ = true;
        return false;
    }
    const std::optional<Vec2> at = Visible(target, page);
    if (!at) {
        // The log names the tile, since the target may be its buy button.
        ScrollTo(turn, target, page, (cheapest ? cheapest->go : better->go)->name);
        return true;
    }
    turn.hands.Tap(*at, Hands::kMinTapFrames);
    if (cheapest)
        log::Info("autoplay: buy weapon {} ({})", cheapest->id, cheapestPrice);
    else
        log::Info("autoplay: equip weapon {}", better->id);
    return true;
}

// Takes two turns when the page is hidden: the first taps its tab and leaves the done flag unset,
// so the next finds the page open and drags. The kind picks which pair of members is read and
// written.
bool HubSlice::Dress(Turn& turn, std::string_view kind) {
    const bool color = kind == "Color";
    int& worn = color ? wornColor_ : wornBody_;
    bool& done = color ? dressedColor_ : dressedBody_;
    if (done)
        return false;
    Component* hub = First("HubUI");
    GameObject* page = RefObject(hub, color ? "ColorsTab" : "BodiesTab");
    GameObject* slot = Eyes::FindActive(color ? "ColorSlot" : "BodySlot");
    if (!page || !slot) {
        done = true;
        return false;
    }
    if (!page->activeInHierarchy()) {
        GameObject* tab = Eyes::FindActive(color ? "ColorsBtn" : "BodiesBtn");
        if (tab && Tap(turn, tab))
            return true;
        done = true;
        return false;
    }
    const Tile* best = nullptr;
    const std::vector<Tile> tiles = PageTiles(kind);
    for (const Tile& t : tiles)
        if (!best || t.id > best->id)
            best = &t;
    // Set before the checks that follow, so a best tile that is out of view is not scrolled to but
    // left for a later visit.
    done = true;
    if (!best || best->id == worn)
        return false;
    const std::optional<Vec2> from = Visible(best->go, page);
    const auto to = Eyes::ScreenRect(slot);
    if (!from || !to)
        return false;
    log::Info("autoplay: drag {} {}", kind, best->id);
    // The repeated centre keeps the finger on the slot for two more moves before it lifts.
    turn.hands.Drag({*from, to->center(), to->center(), to->center()});
    worn = best->id;
    // The fighter is rebuilt a while after the drop; the next press waits for it.
    nextAt_ = Time::time + kAfterDrag;
    return true;
}

void HubSlice::PlayEnd(Turn& turn) {
    // While this button is up the wheel is left alone, even after the tap.
    if (GameObject* next = Eyes::FindActive("NewItemNextBtn")) {
        if (!nexted_ && Tap(turn, next)) {
            log::Info("autoplay: next");
            nexted_ = true;
        }
        return;
    }
    GameObject* stop = Eyes::FindActive("StopCircleBarBtn");
    Component* wheel = First("CircleBar");
    if (!stop || !wheel || stopped_)
        return;
    const std::string* prefix = Eyes::Field<std::string>(*wheel, "prefix");
    const std::string* suffix = Eyes::Field<std::string>(*wheel, "suffix");
    // The prefix has to go first, because Number gives nothing for text that opens without a
    // digit: with prefix "x", "x3" reads 3.
    auto multiplier = [&](std::string_view label) -> std::optional<int> {
        if (prefix && label.starts_with(*prefix))
            label.remove_prefix(prefix->size());
        if (suffix && label.ends_with(*suffix))
            label.remove_suffix(suffix->size());
        return Number(label);
    };
    const std::optional<int> now = multiplier(RefText(wheel, "currentCircleText"));
    if (!now)
        return;
    // The top multiplier is the largest the wheel's zones are labelled with.
    int top = *now;
    // With zones of 2, 3 and 5, a wheel showing 3 is left to turn until it shows 5. If no zone
    // label can be read, the top stays at the current value and the wheel is stopped at once.
    const auto* root = Eyes::Field<Ref<Transform>>(*wheel, "circlesRoot");
    if (root && root->Get())
        for (Component* c : Eyes::FindAll("Text", root->Get()->gameObject()))
            if (const auto* text = dynamic_cast<const Text*>(c))
                if (const auto m = multiplier(text->text))
                    top = std::max(top, *m);
    if (*now < top)
        return;
    if (Tap(turn, stop)) {
        log::Info("autoplay: stop wheel at {}{}{}", prefix ? *prefix : "x", *now,
                  suffix ? *suffix : "");
        stopped_ = true;
    }
}

// Ends up in the message ScriptedPlayer writes when a run gets stuck.
std::string HubSlice::Sees(const Eyes&) const {
    if (Eyes::SceneName() != "HUB")
        return Eyes::FindActive("NewItemNextBtn") ? "end screen, new item shown"
                                                  : "end screen, wheel turning";
    std::string s = "hub";
    if (const auto money = Number(RefText(First("MoneyUI"), "moneyText")))
        s += ", money " + std::to_string(*money);
    if (First("LoadScreen"))
        s += ", loading";
    if (played_)
        s += ", play tapped";
    return s;
}

}  // namespace sd::autoplay
