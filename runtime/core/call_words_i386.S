/* The generic call on 32-bit x86 (i686 Windows and i386 Linux).

   RtWord kelvaro_call_words_i386(RtWord function, int32_t count, const RtWord* args)
   cdecl; called by CallWithWords (call_shapes.cpp) with a function, 0..32 and words.

   The functions called are stdcall: they remove their own arguments. A function declared with
   other parameters than the words passed, or a cdecl one, removes more or fewer bytes. So the
   thunk does not count on the stack pointer the callee leaves: it keeps its own in ebx, which
   every callee preserves, and takes it back from there after the call. The words go into an
   area with room for all 32, aligned to 16 bytes at the call (Linux i386 code expects that,
   Windows tolerates it); a callee declared with more parameters than were passed reads and
   writes inside that area, never the saved registers above it.

   C symbols have a leading underscore on i686 Windows and none on Linux: the compiler's
   __USER_LABEL_PREFIX__ says which. */

#define KELVARO_GLUE2(a, b) a##b
#define KELVARO_GLUE(a, b) KELVARO_GLUE2(a, b)
#define KELVARO_SYMBOL(name) KELVARO_GLUE(__USER_LABEL_PREFIX__, name)
#define CALL_WORDS KELVARO_SYMBOL(kelvaro_call_words_i386)

/* Room for the words: 32 words of 4 bytes (kMaxCallArguments, checked in call_shapes.cpp). */
#define WORD_AREA_BYTES 128

    .text
    .p2align 4
    .globl CALL_WORDS
#if defined(__ELF__)
    .type CALL_WORDS, @function
#endif
CALL_WORDS:
    .cfi_startproc
    pushl   %ebp                    /* the caller's frame pointer */
    .cfi_def_cfa_offset 8
    .cfi_offset %ebp, -8
    movl    %esp, %ebp              /* our frame: function 8(%ebp), count 12, args 16 */
    .cfi_def_cfa_register %ebp
    pushl   %ebx                    /* the caller's callee-saved registers, used below */
    .cfi_offset %ebx, -12
    pushl   %esi
    .cfi_offset %esi, -16
    pushl   %edi
    .cfi_offset %edi, -20
    movl    %esp, %ebx              /* ebx: the stack pointer to come back to */
    subl    $WORD_AREA_BYTES, %esp  /* the word area, always room for 32 words */
    andl    $-16, %esp              /* aligned to 16 bytes at the call */
    movl    %esp, %edi              /* copy to the bottom: the lowest word is the first argument */
    movl    16(%ebp), %esi          /* copy from the words */
    movl    12(%ebp), %ecx          /* count words */
    cld                             /* copy upwards */
    rep movsl                       /* words 0..count-1 */
    call    *8(%ebp)                /* the function; its result stays in eax */
    movl    %ebx, %esp              /* our stack pointer, whatever the callee removed */
    popl    %edi                    /* the caller's registers back */
    .cfi_restore %edi
    popl    %esi
    .cfi_restore %esi
    popl    %ebx
    .cfi_restore %ebx
    popl    %ebp
    .cfi_restore %ebp
    .cfi_def_cfa %esp, 4
    ret                             /* cdecl: the caller removes our three arguments */
    .cfi_endproc
#if defined(__ELF__)
    .size CALL_WORDS, . - CALL_WORDS
    /* No executable stack. */
    .section .note.GNU-stack, "", @progbits
#endif
