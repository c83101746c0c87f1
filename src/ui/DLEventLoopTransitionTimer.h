#pragma once
// Steps transitions from the event loop: a repeating QTimer on the thread
// that starts it (the main thread), installed as the transitions' default.

#include "model/editing/DLTransition.h"

#include <QObject>

class QTimer;

class DLEventLoopTransitionTimer : public DLTransitionTimer {
public:
    DLEventLoopTransitionTimer(double interval, std::function<void()> action);
    ~DLEventLoopTransitionTimer() override;
    void invalidate() override;
    bool isValid() const override;
    // The timer's interval in milliseconds (at least 1).
    int intervalMilliseconds() const;

    // Makes this the default timer of new transitions (idempotent).
    static void install();

private:
    QTimer* m_timer = nullptr;
    std::function<void()> m_action;
};
