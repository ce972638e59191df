/*
 * Keeps a null platform installed for the life of one test, putting it in with the constructor so
 * that SetUp of a derived fixture can already start the runtime on it, and lets the test script
 * the clock and pick out recorded drawing calls.
 */
#pragma once

#include <gtest/gtest.h>

#include <optional>
#include <string>
#include <vector>

#include "platform/null/NullPlatform.h"
#include "vcl/Forms.h"
#include "vcl/VclRuntime.h"

// A test on the null backend; with the screen and application objects when
// it asks for them.
class NullTest : public ::testing::Test {
public:
    ~NullTest() override {
        // The runtime ends while the platform is still installed and Null is still alive.
        Runtime.reset();
        platform::Install(nullptr);
    }

protected:
    NullTest() { platform::Install(&Null); }

    void StartRuntime() { Runtime.emplace(); }

    // Times "hh:nn:ss.zzz" of 18 December 2026, one per clock sample.
    void Script(const std::vector<std::string>& times) {
        for (const std::string& t : times) {
            Null.Times.push_back(At(t));
        }
    }

    static platform::LocalTime At(const std::string& t) {
        platform::LocalTime time{2026, 12, 18, 0, 0, 0, 0};
        // The fields are read at fixed positions: "07:05:09.250" gives 7, 5, 9 and 250, and a text
        // of eight characters leaves the milliseconds at 0.
        time.Hour = std::stoi(t.substr(0, 2));
        time.Minute = std::stoi(t.substr(3, 2));
        time.Second = std::stoi(t.substr(6, 2));
        time.Milliseconds = t.size() > 9 ? std::stoi(t.substr(9, 3)) : 0;
        return time;
    }

    std::vector<platform::null::DrawCall> CallsNamed(const std::string& op) const {
        std::vector<platform::null::DrawCall> calls;
        for (const auto& call : Null.Calls) {
            if (call.Op == op) {
                calls.push_back(call);
            }
        }
        return calls;
    }

    platform::null::NullPlatform Null;
    std::optional<TVclRuntime> Runtime;
};
