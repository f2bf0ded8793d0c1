#pragma once

#include <memory>

namespace Edifex::Core::Saving {

class BaseEdSaveData;

/// A scene component whose state goes into the building save file.
class EdSavedItem {
public:
    virtual ~EdSavedItem() = default;
    /// A fresh record of the component's present state.
    virtual std::shared_ptr<BaseEdSaveData> Save() = 0;
};

}  // namespace Edifex::Core::Saving
