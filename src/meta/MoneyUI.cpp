#include "meta/MoneyUI.h"

#include <algorithm>
#include <limits>

#include "persistence/SLS.h"
#include "platform/ui/Text.h"

namespace sd::meta {

MoneyUI::MoneyUI() {
    Instance = Ref<MoneyUI>(this);
}

void MoneyUI::Start() {
    SetMoney(persistence::SLS::Data().Money.Value());
}

std::string MoneyUI::MoneyLabel(std::int32_t money) {
    std::string s = std::to_string(money);
    s += ' ';
    s += MoneySpriteStr;
    return s;
}

void MoneyUI::SetMoney(std::int32_t money) {
    persistence::SLS::Data().Money.Value(money);
    if (MoneyUI* ui = Instance.Get())
        if (Text* t = ui->moneyText.Get())
            t->text = MoneyLabel(money);
}

void MoneyUI::AddMoney(std::int32_t addMoney) {
    // A stored amount comes from the player's own store; a sum past the 32-bit range stops
    // at its end rather than wrapping to a debt.
    const std::int64_t sum =
        std::int64_t{persistence::SLS::Data().Money.Value()} + std::int64_t{addMoney};
    SetMoney(static_cast<std::int32_t>(std::clamp<std::int64_t>(
        sum, std::numeric_limits<std::int32_t>::min(), std::numeric_limits<std::int32_t>::max())));
}

}  // namespace sd::meta
