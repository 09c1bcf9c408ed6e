#pragma once

#include "automation/ControlIdTable.h"
#include "automation/EventDispatcher.h"

#include <QWidget>
#include <gtest/gtest.h>
#include <map>
#include <memory>
#include <string>
#include <vector>

// An event dispatcher whose windows are plain widgets of the test: Add<T>(id) puts a control of
// class T with the id's object name on the id's window, where the dispatcher finds it. Spatial
// vectors go to `played`. The dispatcher is destroyed after the test.
class DispatcherFixture : public testing::Test
{
protected:
    struct Played
    {
        int channel;
        int row;
        std::vector<float> values;
    };

    DispatcherFixture()
    {
        dispatcher = EventDispatcher::GetInstance();
        dispatcher->SetWindowLookup(
            [this](std::string_view name) -> QObject *
            {
                const auto found = windows.find(std::string(name));
                return found != windows.end() ? found->second.get() : nullptr;
            });
        dispatcher->SetParameterPlayer([this](int channel, int row, const std::vector<float> &values)
                                       { played.push_back({channel, row, values}); });
    }

    ~DispatcherFixture() override
    {
        delete dispatcher;
        windows.clear();
    }

    QWidget &Window(const std::string &name)
    {
        std::unique_ptr<QWidget> &window = windows[name];
        if (!window)
            window = std::make_unique<QWidget>();
        return *window;
    }

    template <typename T> T *Add(ControlId id)
    {
        const ControlIdRow *row = ControlIdTable::Find(id);
        EXPECT_NE(row, nullptr) << id;
        auto *control = new T(&Window(std::string(row->window)));
        control->setObjectName(QString::fromStdString(row->control));
        return control;
    }

    EventDispatcher *dispatcher = nullptr;
    std::map<std::string, std::unique_ptr<QWidget>> windows;
    std::vector<Played> played;
};
