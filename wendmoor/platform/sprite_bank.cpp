#include "wendmoor/platform/sprite_bank.h"

#include <memory>

namespace wendmoor {

namespace {
std::unique_ptr<SpriteBanks>& instance() {
    static std::unique_ptr<SpriteBanks> b = std::make_unique<SpriteBanks>();
    return b;
}
}  // namespace

SpriteBanks& sprite_banks() { return *instance(); }

void sprite_banks_reset() { instance() = std::make_unique<SpriteBanks>(); }

}  // namespace wendmoor
