/*
 * Writes two words into the BIOS data area at power-on and answers both interrupts by reading them
 * back, so a program that changes them in memory changes the later answers.
 */
#include "platform/bios_equipment.h"

#include "platform/bios_data_area.h"

namespace pc {

namespace {
constexpr uint16_t kCoprocessor = 1u << 1;
constexpr uint16_t kColour80x25 = 2u << 4;
constexpr uint16_t kOnePrinter = 1u << 14;
constexpr uint16_t kConventionalKb = 640;
}  // namespace

BiosEquipment::BiosEquipment(Machine& machine) : machine_(machine) {
  machine_.serve(0x11, [this](Regs& regs) { regs.ax = machine_.memory().read16(bda::kEquipment); });
  machine_.serve(0x12, [this](Regs& regs) { regs.ax = machine_.memory().read16(bda::kMemoryKb); });
}

// Gives 4022h with a coprocessor and 4020h without one.
uint16_t BiosEquipment::equipment_word() const {
  return static_cast<uint16_t>(kColour80x25 | kOnePrinter | (machine_.config().fpu ? kCoprocessor : 0));
}

void BiosEquipment::power_on() {
  machine_.memory().write16(bda::kEquipment, equipment_word());
  machine_.memory().write16(bda::kMemoryKb, kConventionalKb);
}

}  // namespace pc
