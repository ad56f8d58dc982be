// What tests observe of the graphics side: the call log and the counts of
// live and over-released objects.
#include <algorithm>
#include <atomic>
#include <cstdio>
#include <mutex>

#include "standin/src/objects.h"

namespace standin {

namespace {

struct Books {
  std::mutex mutex;
  std::vector<Call> log;
  std::vector<Counted*> objects;  // every object not yet freed
  LiveObjects live{};
  int overReleases = 0;
};

Books& TheBooks() {
  static Books* books = new Books;  // outlives every static object that may log
  return *books;
}

thread_local int quietDepth = 0;
std::atomic<bool> callLogOn{true};
std::atomic<bool> rasterizationOn{true};

// State blocks are counted nowhere.
void AddLive(LiveObjects& live, Kind kind, int delta) {
  switch (kind) {
    case Kind::Texture:
      live.textures += delta;
      break;
    case Kind::Sprite:
      live.sprites += delta;
      break;
    case Kind::Font:
      live.fonts += delta;
      break;
    case Kind::Surface:
      live.surfaces += delta;
      break;
    case Kind::StateBlock:
      break;
  }
}

}  // namespace

void LogCall(const char* name, std::initializer_list<int64_t> args, std::string text) {
  if (quietDepth > 0 || !CallLogOn()) return;
  Books& books = TheBooks();
  std::lock_guard<std::mutex> lock(books.mutex);
  if (books.log.size() >= CallLogCapacity)
    books.log.erase(books.log.begin(), books.log.begin() + CallLogCapacity / 2);
  books.log.push_back(Call{name, args, std::move(text)});
}

int64_t Address(const void* pointer) {
  return static_cast<int64_t>(reinterpret_cast<intptr_t>(pointer));
}

std::string FloatText(std::initializer_list<float> values) {
  std::string text;
  if (!CallLogOn()) return text;
  char buffer[32];
  for (float value : values) {
    std::snprintf(buffer, sizeof buffer, "%.9g", static_cast<double>(value));
    if (!text.empty()) text += ' ';
    text += buffer;
  }
  return text;
}

QuietCalls::QuietCalls() { ++quietDepth; }
QuietCalls::~QuietCalls() { --quietDepth; }
bool CallsQuiet() { return quietDepth > 0; }

bool CallLogOn() { return callLogOn.load(std::memory_order_relaxed); }
bool RasterizationOn() { return rasterizationOn.load(std::memory_order_relaxed); }
void SetCallLog(bool on) { callLogOn = on; }
void SetRasterization(bool on) { rasterizationOn = on; }

bool InjectedFailure(const char* function) { return !CallsQuiet() && TakeFailure(function); }

void CountOverRelease() {
  Books& books = TheBooks();
  std::lock_guard<std::mutex> lock(books.mutex);
  ++books.overReleases;
}

const std::vector<Call>& CallLog() { return TheBooks().log; }

void ClearCallLog() {
  Books& books = TheBooks();
  std::lock_guard<std::mutex> lock(books.mutex);
  books.log.clear();
}

std::vector<Call> CallsNamed(const std::string& name) {
  Books& books = TheBooks();
  std::lock_guard<std::mutex> lock(books.mutex);
  std::vector<Call> found;
  std::copy_if(books.log.begin(), books.log.end(), std::back_inserter(found),
               [&](const Call& call) { return call.name == name; });
  return found;
}

LiveObjects Live() {
  Books& books = TheBooks();
  std::lock_guard<std::mutex> lock(books.mutex);
  return books.live;
}

int OverReleases() {
  Books& books = TheBooks();
  std::lock_guard<std::mutex> lock(books.mutex);
  return books.overReleases;
}

Counted::Counted(Kind kind) : kind_(kind) {
  Books& books = TheBooks();
  std::lock_guard<std::mutex> lock(books.mutex);
  books.objects.push_back(this);
  AddLive(books.live, kind_, 1);
}

Counted::~Counted() = default;

ULONG Counted::AddReference() {
  Books& books = TheBooks();
  std::lock_guard<std::mutex> lock(books.mutex);
  if (dead_) return 0;
  return ++references_;
}

ULONG Counted::DropReference() {
  Books& books = TheBooks();
  {
    std::lock_guard<std::mutex> lock(books.mutex);
    if (dead_) {
      ++books.overReleases;
      return 0;
    }
    if (--references_ > 0) return references_;
    dead_ = true;
    if (counted_) AddLive(books.live, kind_, -1);
  }
  OnDead();
  return 0;
}

void ResetGraphics() {
  Books& books = TheBooks();
  std::vector<Counted*> dead;
  {
    std::lock_guard<std::mutex> lock(books.mutex);
    books.log.clear();
    callLogOn = true;
    rasterizationOn = true;
    books.live = LiveObjects{};
    books.overReleases = 0;
    SetTexturePitchPadding(0);
    auto firstDead = std::stable_partition(books.objects.begin(), books.objects.end(),
                                           [](const Counted* object) { return !object->dead_; });
    dead.assign(firstDead, books.objects.end());
    books.objects.erase(firstDead, books.objects.end());
    for (Counted* object : books.objects) object->counted_ = false;
  }
  for (Counted* object : dead) delete object;
}

}  // namespace standin
