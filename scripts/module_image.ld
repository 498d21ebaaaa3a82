/* Layout of the module's PE32 image. The image runs in place from flash, so every output section
   lies at the file offset equal to its address (pe32_image.py writes it that way) and the image
   holds only code, constant data and, for the rebasing tool, the relocations. The headers take
   the first 0x200 bytes. Writable and initialiser output sections are kept, not discarded, so
   that the ROM check sees every byte that would need writable memory or start-up code. */
SECTIONS
{
  . = DEFINED(ImageBase) ? ImageBase + 0x200 : 0x200;
  .text ALIGN(0x20) : { *(.text .text.*) }
  /* Pointer tables of the position-independent library objects (.data.rel.ro) are constant once
     the firmware build tool has applied the relocations at the image's flash address. The
     linker's reserved GOT words stay unread: the library code only takes addresses relative to
     the GOT, never loads from it. */
  .rdata ALIGN(0x20) : {
    *(.rodata .rodata.*)
    *(.data.rel.ro .data.rel.ro.*)
    *(.got.plt) *(.got)
  }
  .data ALIGN(0x20) : { *(.data .data.*) *(.tdata .tdata.*) }
  .bss ALIGN(0x20) : { *(.bss .bss.*) *(.tbss .tbss.*) *(COMMON) }
  .init_array : { *(.init) *(.fini) *(.init_array*) *(.fini_array*) *(.preinit_array*) *(.ctors*) *(.dtors*) }
  /* No unwinder runs in PEI and the module throws nothing. */
  /DISCARD/ : { *(.eh_frame*) *(.note*) *(.comment) *(.interp) *(.dynamic) *(.dynsym) *(.dynstr) *(.hash) *(.gnu.hash) }
}
