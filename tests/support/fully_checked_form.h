#pragma once

// The form with everything filled: every box set, every list item checked, a weapon so
// that every line and block of both entries is written. Tests check what the builders
// and checks make of it; bench/ times building it.

#include <cstddef>

#include "model/catalogs.h"
#include "model/form_values.h"

namespace itemsmith {

inline FormValues FullyCheckedForm() {
  const auto pick = [](const Catalog& catalog, int index) {
    return Selection{index, catalog[static_cast<std::size_t>(index)]};
  };
  FormValues v = DefaultFormValues();
  v.mainType = pick(MainTypeCatalog(), 1);
  v.subType = pick(SubtypeCatalogFor(1), 0);
  v.location = pick(LocationCatalogFor(1), 2);
  v.weaponLevel = "4";
  v.buyPrice = "20000";
  v.sellPrice = "5000";
  v.weight = "1200";
  v.attackRange = "1";
  v.slots = "4";
  v.equipLevelMin = "10";
  v.equipLevelMax = "99";
  v.view = "1656";
  v.gender = 2;
  v.flags.assign(FlagCatalog().size(), true);
  v.trade.assign(TradeCatalog().size(), true);
  // Every job but "all jobs", which would suppress the job block and the job line.
  v.jobs.assign(JobCatalog().size(), true);
  v.jobs[0] = false;
  return v;
}

}  // namespace itemsmith
