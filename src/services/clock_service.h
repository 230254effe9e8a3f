/*
 * Gives today's date through an interface, so callers can be handed another clock.
 */
#pragma once

#include <QDate>

class ClockService
{
public:
    virtual ~ClockService() = default;
    virtual QDate today() const = 0;
};

class SystemClock final : public ClockService
{
public:
    QDate today() const override { return QDate::currentDate(); }
};
