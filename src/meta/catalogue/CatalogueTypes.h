#pragma once
/// Registers the catalogue records and data assets, and the loader of the reward steps,
/// which drops at load every step that cannot advance (a percentage outside 1 to 100, an
/// item ID outside its catalogue) with one error line each.

namespace sd::meta {

void RegisterCatalogueTypes();

}  // namespace sd::meta
