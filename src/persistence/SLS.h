#pragma once
/// SLS: the holder of the one save record for the whole run. The record is built from the
/// current preference store (PrefStore::Current) the first time it is asked for, so the
/// application installs its store before anything reads progress. Main thread only.
///
///     int money = SLS::Data().Money.Value();

#include "persistence/SData.h"

namespace sd::persistence {

class SLS {
public:
    /// The save record; built on first use, owned by SLS, lives until the program ends.
    static SData& Data();

    /// FOR TESTS ONLY: drops the record and sets SData::Count back to 0, so the next Data()
    /// builds a new record over whatever store is current. Any reference into the old record
    /// dangles afterwards.
    static void ResetForTests();
};

}  // namespace sd::persistence
