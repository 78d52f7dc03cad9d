// Virtual DMA Services, as the memory manager offers them with `vds=1`:
// the flag in bit 5 of the BIOS data byte 0040:007Bh, and interrupt 4Bh
// functions 8103h (lock a DMA region: its physical address, which on this
// machine is its linear one, for any region inside its memory), 8104h
// (unlock), 810Bh and 810Ch (disable and enable the translation of a DMA
// channel, counted per channel).
#pragma once

namespace pc {
struct Machine;
void install_vds(Machine& m);
// Translation disables counted on a DMA channel (tests).
int vds_translation_disables(int channel);
}  // namespace pc
