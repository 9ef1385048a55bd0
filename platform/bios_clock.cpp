/*
 * Nothing counts in the background here: ticks, time of day and date are worked out from the
 * host's microsecond counter on demand, and setting one of them only changes an offset. Interrupt
 * 1Ah and the memory window share the same tick routines, so both see one count and one midnight
 * flag. A passed midnight is noticed only when the count is computed, so code that wants a current
 * flag must compute the count first.
 */
#include "platform/bios_clock.h"

#include <memory>

#include "platform/bios_data_area.h"
#include "platform/host_interface.h"

namespace pc {

namespace {

constexpr uint64_t kTimerHz = 1193182;
constexpr uint64_t kUsPerTickUnit = 65536ull * 1000000ull;  // 1 tick = this / kTimerHz us
constexpr int64_t kUsPerSecond = 1000000;
constexpr int64_t kSecondsPerDay = 86400;
constexpr int64_t kEpochDays = 3652;  // 1 January 1980, days after 1 January 1970

// Keeps the last two decimal digits: 59 becomes 59h, and 123 would become 23h.
uint8_t to_bcd(int64_t v) { return static_cast<uint8_t>(((v / 10) % 10) << 4 | (v % 10)); }

// -1 for a byte that is not two BCD digits.
int from_bcd(uint8_t b) {
  const int hi = b >> 4, lo = b & 15;
  return (hi > 9 || lo > 9) ? -1 : hi * 10 + lo;
}

// Rounds down where C++ division rounds towards zero, so floor_div(-1, 400) is -1, not 0. The date
// conversions need this for January and February of year 0.
int64_t floor_div(int64_t a, int64_t b) { return a / b - ((a % b != 0) && ((a < 0) != (b < 0)) ? 1 : 0); }

// Civil date <-> days since 1 January 1970 (proleptic Gregorian).
int64_t days_from_civil(int64_t y, int64_t m, int64_t d) {
  // Years are counted from March, which puts the leap day last; January and February belong to the
  // year before.
  y -= m <= 2 ? 1 : 0;
  const int64_t era = floor_div(y, 400);
  const int64_t yoe = y - era * 400;
  // 1 January 1980 has y = 1979, era 4, yoe 379 and month index 10, so doy is 306, doe 138732 and
  // the result 3652, which is kEpochDays.
  const int64_t doy = (153 * (m + (m > 2 ? -3 : 9)) + 2) / 5 + d - 1;
  const int64_t doe = yoe * 365 + yoe / 4 - yoe / 100 + doy;
  return era * 146097 + doe - 719468;
}

struct Civil {
  int64_t year, month, day;
};

Civil civil_from_days(int64_t z) {
  z += 719468;
  const int64_t era = floor_div(z, 146097);
  const int64_t doe = z - era * 146097;
  // Takes the leap days out before dividing by 365. The last day of an era, 146096, gives 145999 /
  // 365 = 399, so the year never reaches 400.
  const int64_t yoe = (doe - doe / 1460 + doe / 36524 - doe / 146096) / 365;
  const int64_t doy = doe - (365 * yoe + yoe / 4 - yoe / 100);
  const int64_t mp = (5 * doy + 2) / 153;
  const int64_t d = doy - (153 * mp + 2) / 5 + 1;
  const int64_t m = mp < 10 ? mp + 3 : mp - 9;
  return {yoe + era * 400 + (m <= 2 ? 1 : 0), m, d};
}

// The month indexes the table, so the caller must have checked that it is 1 to 12.
int days_in_month(int64_t year, int64_t month) {
  static constexpr int kDays[12] = {31, 28, 31, 30, 31, 30, 31, 31, 30, 31, 30, 31};
  const bool leap = (year % 4 == 0 && year % 100 != 0) || year % 400 == 0;
  return month == 2 && leap ? 29 : kDays[month - 1];
}

}  // namespace

uint64_t ticks_in_us(uint64_t us) {
  // us * kTimerHz / kUsPerTickUnit without overflowing 64 bits.
  const uint64_t whole = us / kUsPerTickUnit;
  // The remainder is below 65536000000, so its product with kTimerHz stays under 2^57. One second
  // gives 18 ticks.
  const uint64_t rest = us % kUsPerTickUnit;
  return whole * kTimerHz + rest * kTimerHz / kUsPerTickUnit;
}

// 46Ch..470h: the tick dword and the midnight flag, computed when read.
class BiosClock::TickWindow : public MemoryWindow {
 public:
  explicit TickWindow(BiosClock& clock) : clock_(clock) {}

  uint8_t read8(uint32_t address) override {
    if (address == bda::kMidnight) return clock_.midnight_flag();
    // Only the lowest byte moves the host clock on, so fetching the other three bytes adds no
    // time.
    if (address == bda::kTicks) clock_.machine_.host().advance_us(kTickPollAdvance_us);
    return static_cast<uint8_t>(clock_.ticks_today() >> (8 * (address - bda::kTicks)));
  }
  // Replaces one byte of the current count and sets the whole count again, which also clears the
  // midnight flag.
  void write8(uint32_t address, uint8_t value) override {
    if (address == bda::kMidnight) return clock_.set_midnight_flag(value);
    const unsigned shift = 8 * (address - bda::kTicks);
    const uint32_t ticks = clock_.ticks_today();
    clock_.set_ticks((ticks & ~(0xFFu << shift)) | (static_cast<uint32_t>(value) << shift));
  }
  // Whole-count reads see one consistent value.
  uint16_t read16(uint32_t address) override {
    if (address != bda::kTicks) return MemoryWindow::read16(address);
    return static_cast<uint16_t>(read32(address));
  }
  uint32_t read32(uint32_t address) override {
    if (address != bda::kTicks) return MemoryWindow::read32(address);
    clock_.machine_.host().advance_us(kTickPollAdvance_us);
    return clock_.ticks_today();
  }
  void write32(uint32_t address, uint32_t value) override {
    if (address != bda::kTicks) return MemoryWindow::write32(address, value);
    clock_.set_ticks(value);
  }

 private:
  BiosClock& clock_;
};

BiosClock::BiosClock(Machine& machine) : machine_(machine), window_(std::make_unique<TickWindow>(*this)) {
  // The window is passed as a raw pointer and the handler captures this, so the clock must stay at
  // its address and outlive their use.
  machine_.memory().map_window(bda::kTicks, bda::kMidnight, window_.get());
  machine_.serve(0x1A, [this](Regs& regs) { serve(regs); });
}

// Defined here, where TickWindow is complete, because unique_ptr needs the full type to delete it.
BiosClock::~BiosClock() = default;

int64_t BiosClock::total_ticks() {
  // The mask keeps the count non-negative as a signed number and leaves room to add the offset.
  const auto raw = static_cast<int64_t>(ticks_in_us(machine_.host().now_us()) & 0x3FFFFFFFFFFFFFFFull);
  const int64_t total = raw + tick_offset_;
  // Several midnights between two calls still set the flag just once.
  const int64_t day = total / kTicksPerDay;
  if (day > days_seen_) {
    midnight_flag_ = 1;
    days_seen_ = day;
  }
  return total;
}

uint32_t BiosClock::ticks_today() { return static_cast<uint32_t>(total_ticks() % kTicksPerDay); }

uint8_t BiosClock::midnight_flag() {
  // Called for its side effect: it raises the flag if midnight has passed since the last
  // computation.
  total_ticks();
  return midnight_flag_;
}

void BiosClock::set_ticks(uint32_t ticks) {
  // Removing the old offset leaves the host's own count. With 5000 there and 100 wanted, the new
  // offset is -4900. Day counting restarts, so the next midnight is noticed again.
  const int64_t now = total_ticks() - tick_offset_;
  tick_offset_ = static_cast<int64_t>(ticks % kTicksPerDay) - now;
  days_seen_ = 0;
  midnight_flag_ = 0;
}

int64_t BiosClock::rtc_us() {
  return static_cast<int64_t>(machine_.host().now_us() & 0x3FFFFFFFFFFFFFFFull) + rtc_offset_us_;
}

void BiosClock::read_time(Regs& regs) {
  const int64_t second_of_day = floor_div(rtc_us(), kUsPerSecond) % kSecondsPerDay;
  regs.set_ch(to_bcd(second_of_day / 3600));
  regs.set_cl(to_bcd(second_of_day / 60 % 60));
  regs.set_dh(to_bcd(second_of_day % 60));
  regs.set_dl(0);
  regs.set_carry(false);
}

void BiosClock::set_time(Regs& regs) {
  const int h = from_bcd(regs.ch()), m = from_bcd(regs.cl()), s = from_bcd(regs.dh());
  // A bad BCD digit arrives as -1 and fails here too, before any state has changed.
  if (h < 0 || h > 23 || m < 0 || m > 59 || s < 0 || s > 59) return regs.set_carry(true);
  const int64_t now = rtc_us();
  const int64_t day = floor_div(now, kUsPerSecond * kSecondsPerDay);
  // Keeps the current day and starts at a whole second: setting 10:00:00 at 10:00:00.4 lowers the
  // offset by 400000 us.
  const int64_t wanted = (day * kSecondsPerDay + h * 3600 + m * 60 + s) * kUsPerSecond;
  rtc_offset_us_ += wanted - now;
  regs.set_carry(false);
}

void BiosClock::read_date(Regs& regs) {
  const int64_t day = floor_div(rtc_us(), kUsPerSecond * kSecondsPerDay);
  // The date follows the real-time clock's midnight, not the tick count's, so setting the ticks
  // does not move it.
  const Civil c = civil_from_days(kEpochDays + date_offset_days_ + day);
  regs.set_ch(to_bcd(c.year / 100));
  regs.set_cl(to_bcd(c.year % 100));
  regs.set_dh(to_bcd(c.month));
  regs.set_dl(to_bcd(c.day));
  regs.set_carry(false);
}

void BiosClock::set_date(Regs& regs) {
  const int century = from_bcd(regs.ch()), year = from_bcd(regs.cl());
  const int month = from_bcd(regs.dh()), day = from_bcd(regs.dl());
  // The month must pass before days_in_month uses it as an index.
  if (century < 0 || year < 0 || month < 1 || month > 12) return regs.set_carry(true);
  const int64_t full_year = century * 100 + year;
  if (day < 1 || day > days_in_month(full_year, month)) return regs.set_carry(true);
  const int64_t today = floor_div(rtc_us(), kUsPerSecond * kSecondsPerDay);
  // Stores the distance from today's day number, so the date goes on advancing and the time of day
  // is untouched.
  date_offset_days_ = days_from_civil(full_year, month, day) - kEpochDays - today;
  regs.set_carry(false);
}

void BiosClock::serve(Regs& regs) {
  switch (regs.ah()) {
    case 0x00: {
      machine_.host().advance_us(kTickPollAdvance_us);
      // Must come before AL is loaded, since computing the ticks may raise the flag. A count of
      // 12D687h returns CX = 12h, DX = D687h.
      const uint32_t ticks = ticks_today();
      regs.cx = static_cast<uint16_t>(ticks >> 16);
      regs.dx = static_cast<uint16_t>(ticks);
      regs.set_al(midnight_flag_);
      midnight_flag_ = 0;
      regs.set_carry(false);
      break;
    }
    case 0x01:
      set_ticks((static_cast<uint32_t>(regs.cx) << 16) | regs.dx);
      regs.set_carry(false);
      break;
    case 0x02: read_time(regs); break;
    case 0x03: set_time(regs); break;
    case 0x04: read_date(regs); break;
    case 0x05: set_date(regs); break;
    default: break;
  }
}

}  // namespace pc
