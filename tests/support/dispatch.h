#pragma once
// Runs one command with a JSON body through the application's dispatcher and waits for its answer.
#include <gtest/gtest.h>

#include <memory>
#include <string>

#include "lib/invoke_handler.h"
#include "support/fake_app.h"

namespace corvanta::testing {

inline shell::RecordingSink::Answer dispatch_json(FakeApp& app, const std::string& command,
                                                  shell::Json body = shell::Json::object()) {
  shell::Invoke inv;
  inv.command = command;
  inv.body.json = std::move(body);
  auto sink = std::make_shared<shell::RecordingSink>();
  EXPECT_TRUE(lib::invoke_handler(app, inv, shell::Responder(sink))) << command;
  return sink->wait();
}

}  // namespace corvanta::testing
