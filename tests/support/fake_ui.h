#pragma once
// Test doubles for the application core's ports: a scheduler whose time only moves when the
// test says so, and a screen that records what it was asked to show.

#include <deque>
#include <functional>
#include <map>
#include <string>
#include <vector>

#include "app/ports.h"

namespace bwtest {

class ManualScheduler : public bw::Scheduler {
 public:
  int start(int ms, std::function<void()> fn) override;
  void cancel(int handle) override;
  // Moves time forward, firing every timer that falls due, in order of due time.
  void advance(int ms);
  int pending() const { return static_cast<int>(timers_.size()); }
  long long now() const { return now_; }
  // 15 December 2026, 14:30:00 when the test began, moved on by advance().
  bw::LocalTime localTime() const override {
    const long long seconds = 14 * 3600 + 30 * 60 + now_ / 1000;
    return {2026, 12, 15, static_cast<int>(seconds / 3600 % 24),
            static_cast<int>(seconds / 60 % 60), static_cast<int>(seconds % 60)};
  }
  // Work for the worker thread waits until the test lets it run (here, on this thread).
  void runInBackground(std::function<void()> work, std::function<void()> then) override {
    background_.push_back({std::move(work), std::move(then)});
  }
  int backgroundPending() const { return static_cast<int>(background_.size()); }
  // Runs the waiting work, each followed by its answer.
  void finishBackground();

 private:
  struct Job {
    std::function<void()> work;
    std::function<void()> then;
  };
  std::deque<Job> background_;
  struct Timer {
    long long due;
    int handle;
    std::function<void()> fn;
  };
  long long now_ = 0;
  int next_ = 0;
  std::map<int, Timer> timers_;
};

class FakeUi : public bw::UiPort {
 public:
  std::vector<std::string> toasts;
  std::vector<std::string> questions;
  std::deque<bool> answers;  // answers to the confirmation box; OK when none is queued
  std::vector<std::string> settingsMessages;
  bool dialogOpen = false;
  int dialogsClosed = 0;
  int focusReleased = 0;

  void showToast(const std::string& text) override { toasts.push_back(text); }
  void confirm(const std::string& question, std::function<void(bool)> answer) override;
  void openProjectSettings(const std::string& message) override {
    settingsMessages.push_back(message);
    dialogOpen = true;
  }
  bool isDialogOpen() override { return dialogOpen; }
  void closeDialog() override {
    dialogOpen = false;
    ++dialogsClosed;
  }
  void releaseFocus() override { ++focusReleased; }
  // Answers to the outside-change question, in order; none when none is queued.
  std::deque<OutsideChange> outsideAnswers;
  int outsideAsked = 0;
  void askOutsideChange(std::function<void(OutsideChange)> answer) override {
    ++outsideAsked;
    OutsideChange choice = OutsideChange::none;
    if (!outsideAnswers.empty()) {
      choice = outsideAnswers.front();
      outsideAnswers.pop_front();
    }
    answer(choice);
  }
  // The read progress as shown: each percentage, and the last "Annuleren" offered.
  std::vector<int> readProgress;
  std::function<void()> readCancel;
  bool readProgressShown = false;
  void showReadProgress(int percent, std::function<void()> cancel) override {
    readProgress.push_back(percent);
    readCancel = std::move(cancel);
    readProgressShown = true;
  }
  void hideReadProgress() override { readProgressShown = false; }
  void showImportReport(const std::vector<std::string>& notFitted) override {
    importReports.push_back(notFitted);
  }
  std::vector<std::vector<std::string>> importReports;
};

}  // namespace bwtest
