#pragma once
/// MoneyUI: the money display of the hub and the level screens, and the only way money
/// changes. Money shows as the amount, a space and the coin picture. Main thread only.

#include <cstdint>
#include <string>
#include <string_view>

#include "platform/core/Component.h"
#include "platform/core/Ref.h"

namespace sd {
class Text;
}

namespace sd::meta {

class MoneyUI : public Behaviour {
public:
    MoneyUI();
    /// The live money display; empty in scenes without one.
    static inline Ref<MoneyUI> Instance;
    /// The coin picture in a label's mark-up (entry 0 of the label's sprite sheet).
    static constexpr std::string_view MoneySpriteStr = "<sprite=0>";

    Ref<Text> moneyText;

    /// Writes the stored money and, while a display is alive, shows it.
    static void SetMoney(std::int32_t money);
    /// Adds to the stored money; a negative amount spends.
    static void AddMoney(std::int32_t addMoney);
    /// "150 <sprite=0>".
    static std::string MoneyLabel(std::int32_t money);

    void Start() override;
};

}  // namespace sd::meta
