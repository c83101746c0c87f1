#pragma once
// The check box of a condition variable's row: a button remembering, not
// owning, the variable it shows.

#include "platform/ui/Control.h"

#include <memory>

class DLVariable;

class DLTableCheckBoxButton : public platform::ui::Control {
    Q_OBJECT
public:
    explicit DLTableCheckBoxButton(const platform::Rect& frame = platform::Rect(), QWidget* parent = nullptr);

    bool isFlipped() const override { return true; }
    std::shared_ptr<DLVariable> variable() const { return m_variable.lock(); }
    void setVariable(const std::shared_ptr<DLVariable>& variable) { m_variable = variable; }

private:
    std::weak_ptr<DLVariable> m_variable;
};
