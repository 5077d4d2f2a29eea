! Reads a drain file the way MODFLOW-2005 reads it.
! IM2K = 0, the drain package (DRN) with fixed fields (BAS6 without FREE):
!   Item 2: MXACTD IDRNCB with "(2I10)", option words from column 21 (a word
!   the package does not know, such as 24, ends the options); per stress
!   period Item 5, ITMP with "(I10)", and ITMP records with "(3I10,3F10.0)":
!   layer, row, column, elevation, conductance and one auxiliary value.
! IM2K = 1, the drain-with-return-flow package (DRT) with BAS6 FREE:
!   Item 1: MXADRT IDRTCB NPDRT MXL as words, then the options (RETURNFLOW,
!   NOPRINT, AUXILIARY name); per stress period ITMP list-directed, and ITMP
!   records list-directed: layer, row, column, elevation, conductance and,
!   with RETURNFLOW, the return cell (layer, row, column) and the returned
!   proportion; what follows on a record (label, number) is not read.
! Parameters (PARAMETER, NPDRT > 0) are not expected: no ITMP line carries NP.
! ITMP < 0 reuses the last stress period's drains. Like MODFLOW, stops when
! ITMP > the maximum, when a cell (or a return cell) lies outside the grid, or
! when a return proportion lies outside 0..1; also when a record does not
! read, the file ends early, or records follow the last stress period.
! Usage: read_drn NLAY NROW NCOL NSP IM2K FILE
! Prints the header, then per stress period ITMP, the drains active, the sums
! of their conductances and elevations, and (DRT) how many return flow
! (proportion > 0). Exits non-zero on any failure.
program read_drn
  implicit none
  integer, parameter :: in = 20
  integer :: nlay, nrow, ncol, nsp, im2k, mxactd, icb, npdrt, mxl, isp, itmp, nactive, nret, ios, n, lloc
  integer :: k, i, j, kr, ir, jr
  logical :: free, returnflow, noprint
  real :: elev, cond, aux, rfprop
  double precision :: scond, selev
  character(len=256) :: arg, fname
  character(len=400) :: line
  character(len=40) :: word
  call get_command_argument(1, arg); read(arg, *) nlay
  call get_command_argument(2, arg); read(arg, *) nrow
  call get_command_argument(3, arg); read(arg, *) ncol
  call get_command_argument(4, arg); read(arg, *) nsp
  call get_command_argument(5, arg); read(arg, *) im2k
  call get_command_argument(6, fname)
  free = im2k == 1
  isp = 0
  open(in, file=trim(fname), status='old', action='read', iostat=ios)
  if (ios /= 0) error stop 'the drain file does not open'

  ! Item 1 or 2 (comment records starting with # are passed over, as URDCOM does).
  do
    call next_record('the header')
    if (line(1:1) /= '#') exit
  end do
  lloc = 1
  call next_word(word)
  if (upcase(word) == 'PARAMETER') call stop_at('parameters are not expected')
  returnflow = .false.
  noprint = .false.
  npdrt = 0
  mxl = 0
  if (free) then
    read(line, *, iostat=ios) mxactd, icb, npdrt, mxl
    if (ios /= 0) call stop_at('MXADRT IDRTCB NPDRT MXL do not read')
    if (npdrt /= 0) call stop_at('parameters are not expected')
    lloc = 1
    do n = 1, 4
      call next_word(word)
    end do
  else
    read(line, '(2I10)', iostat=ios) mxactd, icb
    if (ios /= 0) call stop_at('MXACTD IDRNCB do not read in (2I10)')
    lloc = 21
  end if
  do
    call next_word(word)
    select case (upcase(word))
    case ('RETURNFLOW')
      if (.not. free) exit  ! the drain package does not know it
      returnflow = .true.
    case ('NOPRINT')
      noprint = .true.
    case ('AUXILIARY', 'AUX')
      call stop_at('auxiliary variables are not expected')
    case default
      exit
    end select
  end do
  if (mxactd < 0) call stop_at('a negative maximum')
  print '(A,I10,A,I4,A,I3,A,I3,A,L2,A,L2)', ' mxactd', mxactd, ' icb', icb, ' npdrt', npdrt, ' mxl', mxl, &
    ' returnflow', returnflow, ' noprint', noprint

  nactive = 0
  nret = 0
  scond = 0
  selev = 0
  do isp = 1, nsp
    if (free) then
      do  ! a list-directed read passes over blank records
        call next_record('ITMP')
        if (verify(line, ' ') /= 0) exit
      end do
      read(line, *, iostat=ios) itmp
    else
      call next_record('ITMP')
      read(line, '(I10)', iostat=ios) itmp
    end if
    if (ios /= 0) call stop_at('ITMP does not read')
    if (itmp > mxactd) call stop_at('ITMP is above the maximum of the header')
    if (itmp >= 0) then
      nactive = itmp
      nret = 0
      scond = 0
      selev = 0
      do n = 1, itmp
        call next_record('a drain')
        kr = 0
        ir = 0
        jr = 0
        rfprop = 0
        if (free) then
          if (returnflow) then
            read(line, *, iostat=ios) k, i, j, elev, cond, kr, ir, jr, rfprop
          else
            read(line, *, iostat=ios) k, i, j, elev, cond
          end if
        else
          read(line, '(3I10,3F10.0)', iostat=ios) k, i, j, elev, cond, aux
        end if
        if (ios /= 0) call stop_at('the drain record does not read')
        if (k < 1 .or. k > nlay .or. i < 1 .or. i > nrow .or. j < 1 .or. j > ncol) &
          call stop_at('the drain cell lies outside the grid')
        if (returnflow) then
          if (kr < 1 .or. kr > nlay .or. ir < 1 .or. ir > nrow .or. jr < 1 .or. jr > ncol) &
            call stop_at('the return cell lies outside the grid')
          if (rfprop < 0.0 .or. rfprop > 1.0) call stop_at('the return proportion lies outside 0..1')
          if (rfprop > 0.0) nret = nret + 1
        end if
        scond = scond + cond
        selev = selev + elev
      end do
    end if
    print '(A,I5,A,I10,A,I10,A,F22.4,A,F22.4,A,I10)', ' sp', isp, ' itmp', itmp, ' active', nactive, &
      ' cond', scond, ' elev', selev, ' nret', nret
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
    error stop 'the drain file does not read'
  end subroutine stop_at

  ! The next blank- or comma-separated word of line from column lloc, as
  ! URWORD finds it; blank at the end of the record.
  subroutine next_word(w)
    character(len=*), intent(out) :: w
    integer :: a, b
    w = ' '
    a = lloc
    do while (a <= len(line))
      if (line(a:a) /= ' ' .and. line(a:a) /= ',' .and. line(a:a) /= achar(9)) exit
      a = a + 1
    end do
    if (a > len(line)) then
      lloc = a
      return
    end if
    b = a
    do while (b < len(line))
      if (line(b + 1:b + 1) == ' ' .or. line(b + 1:b + 1) == ',' .or. line(b + 1:b + 1) == achar(9)) exit
      b = b + 1
    end do
    w = line(a:b)
    lloc = b + 2
  end subroutine next_word

  pure function upcase(s) result(u)
    character(len=*), intent(in) :: s
    character(len=len(s)) :: u
    integer :: c
    u = s
    do c = 1, len(s)
      if (s(c:c) >= 'a' .and. s(c:c) <= 'z') u(c:c) = achar(iachar(s(c:c)) - 32)
    end do
  end function upcase

end program read_drn
