// A procedure's hold on the procedure stack, in either run-time build: the
// top when it began, given back when it returns.
#pragma once

namespace rtio {

template <class Address, Address (*get_top)(), void (*set_top)(Address)>
class ProcedureFrame {
 public:
  ProcedureFrame() : saved_(get_top()) {}
  ~ProcedureFrame() { set_top(saved_); }
  ProcedureFrame(const ProcedureFrame&) = delete;
  ProcedureFrame& operator=(const ProcedureFrame&) = delete;

 private:
  Address saved_;
};

}  // namespace rtio
