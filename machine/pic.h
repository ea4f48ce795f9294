// The 8259 interrupt controller: IRQ lines 0-7 on vectors 08h-0Fh, a mask at port 21h and
// end-of-interrupt at port 20h.
#pragma once
#include <cstdint>

namespace pc {

class Pic {
  public:
    void Raise(int irq) { request_ |= uint8_t(1u << irq); }
    // The highest-priority request that may be delivered now, or -1.
    int NextDeliverable() const {
        if ((request_ & ~mask_) == 0) return -1;  // nothing asked for: the usual answer
        for (int irq = 0; irq < 8; ++irq) {
            uint8_t bit = uint8_t(1u << irq);
            if (in_service_ & bit) return -1;  // an equal or higher level is being served
            if ((request_ & bit) && !(mask_ & bit)) return irq;
        }
        return -1;
    }
    void Acknowledge(int irq) {
        request_ &= uint8_t(~(1u << irq));
        in_service_ |= uint8_t(1u << irq);
    }
    // Non-specific end of interrupt: clears the highest level in service.
    void EndOfInterrupt() {
        for (int irq = 0; irq < 8; ++irq) {
            if (in_service_ & (1u << irq)) {
                in_service_ &= uint8_t(~(1u << irq));
                return;
            }
        }
    }
    uint8_t mask() const { return mask_; }
    void set_mask(uint8_t m) { mask_ = m; }
    uint8_t in_service() const { return in_service_; }
    uint8_t requests() const { return request_; }

  private:
    uint8_t request_ = 0;
    uint8_t in_service_ = 0;
    uint8_t mask_ = 0;
};

}  // namespace pc
