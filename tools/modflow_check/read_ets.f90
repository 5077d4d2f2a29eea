! Reads an ETS1 file the way the segmented ET package of MODFLOW-2005 reads
! it: Item 1 (NETSOP IETSCB NPETS NETSEG, free format), then per stress period
! Item 2 (INETSS INETSR INETSX INIETS INSGDF, free format) and the arrays it
! asks for, each an array control record and NROW rows read as the utility
! U2DREL reads them: the surface (INETSS >= 0), the maximum rate (INETSR >= 0),
! the extinction depth (INETSX >= 0) and, when INSGDF >= 0, PXDP then PETM for
! each of the NETSEG - 1 inner segment ends. A control record is either the
! fixed "(I10,F10.0,A20,I10)" form (LOCAT, CNSTNT, FMTIN, IPRN), whose array is
! read from unit LOCAT with FMTIN (the file itself is opened as unit 19, as a
! MODFLOW-1998 name file binds it), or starts with INTERNAL, followed by
! CNSTNT, FMTIN and IPRN as words, with the rows in the same file; an FMTIN
! of (FREE) reads each row list-directed.
! The fixed form (FIXED = 1) must also read Items 1 and 2 with "(4I10)" and
! "(5I10)" to the same numbers.
! Usage: read_ets NROW NCOL NSP FIXED [FILE [DUMP]]   (FILE: model.evt for
! FIXED = 1, model.ets otherwise). Prints Item 1, the sums of the surface and
! the extinction depths when read, and per stress period the sums of MAX ET,
! PXDP and PETM, the largest PETM and the count of negative values read. DUMP,
! when given, receives every value read, one line each: array, stress period,
! row, column, value. Any read that fails, a control record that points
! elsewhere, or records after the last stress period stop the program with a
! non-zero exit status.
program read_ets
  implicit none
  integer, parameter :: in = 19, dump = 30
  integer :: nrow, ncol, nsp, ifixed, netsop, ietscb, npets, netseg, isp, iseg, ios, nneg
  integer :: inetss, inetsr, inetsx, iniets, insgdf, f(5)
  double precision :: smax, spxdp, spetm, pmax
  character(len=256) :: arg, fname, dname
  logical :: dumping
  character(len=400) :: line
  character(len=40) :: label
  real, allocatable :: a(:,:)
  call get_command_argument(1, arg); read(arg, *) nrow
  call get_command_argument(2, arg); read(arg, *) ncol
  call get_command_argument(3, arg); read(arg, *) nsp
  call get_command_argument(4, arg); read(arg, *) ifixed
  if (ifixed == 1) then
    fname = 'model.evt'
  else
    fname = 'model.ets'
  end if
  if (command_argument_count() >= 5) call get_command_argument(5, fname)
  dumping = command_argument_count() >= 6
  if (dumping) then
    call get_command_argument(6, dname)
    open(dump, file=trim(dname), status='replace', action='write')
  end if
  allocate(a(ncol, nrow))
  isp = 0
  open(in, file=trim(fname), status='old', action='read', iostat=ios)
  if (ios /= 0) error stop 'the ETS1 file does not open'

  call next_record('Item 1')
  read(line, *, iostat=ios) netsop, ietscb, npets, netseg
  if (ios /= 0) call stop_at('Item 1 does not read')
  if (ifixed == 1) then
    read(line, '(4I10)', iostat=ios) f(1:4)
    if (ios /= 0 .or. any(f(1:4) /= [netsop, ietscb, npets, netseg])) call stop_at('Item 1 is not in (4I10)')
  end if
  if (npets /= 0) call stop_at('parameters are not expected')
  print '(A,I3,A,I4,A,I3,A,I3)', ' netsop', netsop, ' ietscb', ietscb, ' npets', npets, ' netseg', netseg

  do isp = 1, nsp
    call next_record('Item 2')
    read(line, *, iostat=ios) inetss, inetsr, inetsx, iniets, insgdf
    if (ios /= 0) call stop_at('Item 2 does not read')
    if (ifixed == 1) then
      read(line, '(5I10)', iostat=ios) f
      if (ios /= 0 .or. any(f /= [inetss, inetsr, inetsx, iniets, insgdf])) call stop_at('Item 2 is not in (5I10)')
    end if
    if (isp == 1 .and. (inetss < 0 .or. inetsr < 0 .or. inetsx < 0 .or. insgdf < 0)) &
      call stop_at('the first stress period reuses arrays it has not read')
    nneg = 0
    smax = 0
    spxdp = 0
    spetm = 0
    pmax = 0
    if (inetss >= 0) then
      call read_array('SURF')
      print '(A,I5,A,ES22.14)', ' surf', isp, ' sum', sum(dble(a))
    end if
    if (inetsr >= 0) then
      call read_array('EVTR')
      smax = sum(dble(a))
    end if
    if (inetsx >= 0) then
      call read_array('EXDP')
      print '(A,I5,A,ES22.14)', ' exdp', isp, ' sum', sum(dble(a))
    end if
    if (insgdf >= 0) then
      do iseg = 1, netseg - 1
        write(label, '(A,I0)') 'PXDP', iseg
        call read_array(label)
        spxdp = spxdp + sum(dble(a))
        write(label, '(A,I0)') 'PETM', iseg
        call read_array(label)
        spetm = spetm + sum(dble(a))
        pmax = max(pmax, dble(maxval(a)))
      end do
    end if
    print '(A,I5,A,ES22.14,A,ES22.14,A,ES22.14,A,ES22.14,A,I8)', ' sp', isp, ' maxet', smax, ' pxdp', spxdp, &
      ' petm', spetm, ' maxpetm', pmax, ' negative', nneg
  end do
  read(in, '(A)', iostat=ios) line
  if (ios == 0) call stop_at('records after the last stress period')

contains

  subroutine next_record(what)
    character(len=*), intent(in) :: what
    read(in, '(A)', iostat=ios) line
    if (ios /= 0) then
      print '(A,A,A,I5)', ' no record for ', what, ' in stress period', isp
      error stop 'the file ends early'
    end if
  end subroutine next_record

  subroutine stop_at(why)
    character(len=*), intent(in) :: why
    print '(A,I5,A,A)', ' stress period', isp, ': ', trim(line)
    print '(1X,A)', why
    error stop 'the ETS1 file does not read'
  end subroutine stop_at

  ! One array of U2DREL: its control record and NROW rows into a(:,:), scaled
  ! by the multiplier; counts the negative values.
  subroutine read_array(what)
    character(len=*), intent(in) :: what
    integer :: locat, iprn, i, j, c
    real :: cnstnt
    character(len=20) :: fmtin
    character(len=40) :: word
    call next_record(what)
    c = verify(line, ' ')
    if (c == 0) call stop_at(what//': blank control record')
    word = line(c:)
    i = index(word, ' ')
    if (i > 0) word = word(:i - 1)
    if (upcase(word) == 'INTERNAL') then
      locat = in
      read(line(c + 8:), *, iostat=ios) cnstnt, fmtin, iprn
      if (ios /= 0) call stop_at(what//': INTERNAL control record does not read')
    else if (upcase(word) == 'CONSTANT' .or. upcase(word) == 'EXTERNAL' .or. upcase(word) == 'OPEN/CLOSE') then
      call stop_at(what//': only INTERNAL or unit 19 is expected')
    else
      read(line, '(I10,F10.0,A20,I10)', iostat=ios) locat, cnstnt, fmtin, iprn
      if (ios /= 0) call stop_at(what//': fixed control record does not read')
      if (locat /= in) call stop_at(what//': the array is not on unit 19')
    end if
    fmtin = adjustl(fmtin)
    do i = 1, nrow
      if (upcase(fmtin) == '(FREE)') then
        read(locat, *, iostat=ios) (a(j, i), j = 1, ncol)
      else
        read(locat, fmtin, iostat=ios) (a(j, i), j = 1, ncol)
      end if
      if (ios /= 0) then
        print '(1X,A,A,I5,A,I5)', trim(what), ' row', i, ' of stress period', isp
        error stop 'an array row does not read'
      end if
    end do
    if (cnstnt /= 0.0) a = a * cnstnt
    nneg = nneg + count(a < 0.0)
    if (dumping) then
      do i = 1, nrow
        do j = 1, ncol
          write(dump, '(A,3(1X,I0),1X,ES16.8)') trim(what), isp, i, j, a(j, i)
        end do
      end do
    end if
  end subroutine read_array

  pure function upcase(s) result(u)
    character(len=*), intent(in) :: s
    character(len=len(s)) :: u
    integer :: k
    u = s
    do k = 1, len(s)
      if (s(k:k) >= 'a' .and. s(k:k) <= 'z') u(k:k) = achar(iachar(s(k:k)) - 32)
    end do
  end function upcase

end program read_ets
