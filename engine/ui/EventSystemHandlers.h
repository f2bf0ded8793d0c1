#pragma once

#include "engine/ui/PointerEventData.h"

namespace engine {

// Pointer and selection callbacks. A component implements the ones it answers; the
// event system calls them on the object the pointer hit or, when that object has
// none of the kind, on the nearest parent that has one.

class IEventSystemHandler {
public:
    virtual ~IEventSystemHandler() = default;
};

class IPointerEnterHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerEnter(PointerEventData& eventData) = 0;
};
class IPointerExitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerExit(PointerEventData& eventData) = 0;
};
class IPointerDownHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerDown(PointerEventData& eventData) = 0;
};
class IPointerUpHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerUp(PointerEventData& eventData) = 0;
};
class IPointerClickHandler : public virtual IEventSystemHandler {
public:
    virtual void OnPointerClick(PointerEventData& eventData) = 0;
};
/// Called once when a press is found to have a drag handler, before any drag.
class IInitializePotentialDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnInitializePotentialDrag(PointerEventData& eventData) = 0;
};
class IBeginDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnBeginDrag(PointerEventData& eventData) = 0;
};
/// A drag is delivered only to objects with this handler; begin and end drag go to
/// the same object.
class IDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrag(PointerEventData& eventData) = 0;
};
class IEndDragHandler : public virtual IEventSystemHandler {
public:
    virtual void OnEndDrag(PointerEventData& eventData) = 0;
};
/// The end of a drag over this object; runs before the source's end drag.
class IDropHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDrop(PointerEventData& eventData) = 0;
};
class IScrollHandler : public virtual IEventSystemHandler {
public:
    virtual void OnScroll(PointerEventData& eventData) = 0;
};
class ISelectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSelect(BaseEventData& eventData) = 0;
};
class IDeselectHandler : public virtual IEventSystemHandler {
public:
    virtual void OnDeselect(BaseEventData& eventData) = 0;
};
/// Each frame to the selected object.
class IUpdateSelectedHandler : public virtual IEventSystemHandler {
public:
    virtual void OnUpdateSelected(BaseEventData& eventData) = 0;
};
class ISubmitHandler : public virtual IEventSystemHandler {
public:
    virtual void OnSubmit(BaseEventData& eventData) = 0;
};

}  // namespace engine
