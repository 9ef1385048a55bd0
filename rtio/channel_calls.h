// The rt_ operations on channels and files, the same in both run-time
// builds: each hands its call to the build's rtio::Channels. A build's
// channels.cpp includes this file once, inside the namespace its names live
// in, after it has named there the small traits struct
//
//   ChannelLib::Int       the build's integer (characters, numbers, handles)
//   ChannelLib::Word      its unsigned word (hexadecimal numbers)
//   ChannelLib::Handle    what rt_open_file returns
//   ChannelLib::channels()  the program's rtio::Channels
//   ChannelLib::kPspSegment the program segment prefix (starting programs)
//
// so that the operations get the build's names, namespace and widths. It
// includes nothing itself: its types come from rtio/channels.h.

void rt_write_char(ChannelLib::Int character, Channel channel) {
  ChannelLib::channels().write_char(character, channel);
}

void rt_write_newline(Channel channel) {
  ChannelLib::channels().write_newline(channel);
}

void rt_write_text(RtText text, Channel channel) {
  ChannelLib::channels().write_text(text, channel);
}

void rt_write_zero_text(std::string_view text, Channel channel) {
  ChannelLib::channels().write_zero_text(text, channel);
}

void rt_write_a0_text(std::span<const uint8_t> text, Channel channel) {
  ChannelLib::channels().write_a0_text(text, channel);
}

void rt_write_int(ChannelLib::Int value, Channel channel) {
  ChannelLib::channels().write_int(value, channel);
}

void rt_write_hex(ChannelLib::Word value, Channel channel) {
  ChannelLib::channels().write_hex(value, channel);
}

ChannelLib::Int rt_read_byte(Channel channel) {
  return ChannelLib::channels().read_byte(channel);
}

ChannelLib::Int rt_read_int(Channel channel) {
  return ChannelLib::channels().read_int(channel);
}

ChannelLib::Word rt_read_hex(Channel channel) {
  return ChannelLib::channels().read_hex(channel);
}

void rt_push_back() {
  ChannelLib::channels().push_back();
}

void rt_reset_input(Channel channel) {
  ChannelLib::channels().reset_input(channel);
}

void rt_reset_output(Channel channel) {
  ChannelLib::channels().reset_output(channel);
}

void rt_flush(Channel channel) {
  ChannelLib::channels().flush(channel);
}

void rt_define_window(ChannelLib::Int left, ChannelLib::Int top, ChannelLib::Int right, ChannelLib::Int bottom,
                      ChannelLib::Int modes, bool clear) {
  ChannelLib::channels().define_window(left, top, right, bottom, modes, clear);
}

const TextWindow& rt_text_window() {
  return ChannelLib::channels().window();
}

void rt_recolour(ChannelLib::Int attribute, ChannelLib::Int first_row, ChannelLib::Int first_column,
                 ChannelLib::Int last_row, ChannelLib::Int last_column) {
  ChannelLib::channels().recolour(attribute, first_row, first_column, last_row, last_column);
}

ChannelLib::Handle rt_open_file(RtText name, ChannelLib::Int mode) {
  return ChannelLib::channels().files().open(name, mode);
}

void rt_set_open_mode(ChannelLib::Int letter, ChannelLib::Int handle) {
  ChannelLib::channels().files().set_open_mode(letter, handle);
}

void rt_close_file(ChannelLib::Int handle) {
  ChannelLib::channels().files().close(handle);
}

// Starting another program (the emulated DOS refuses: carry, error code).
void rt_start_program(RtText name) {
  RegisterBlock& regs = *rt_register_block();
  const uint16_t error = ChannelLib::channels().files().start_program(name, ChannelLib::kPspSegment);
  regs.carry = error != 0 ? -1 : 0;
  if (error != 0) regs.error_code = static_cast<ChannelLib::Int>(error);
}
