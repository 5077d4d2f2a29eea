! Reads model.fhb the way the flow-and-head boundary package of MODFLOW-2005
! reads it, all items list-directed: Item 1 (NBDTIM NFLW NHED IFHBSS IFHBCB
! NFHBX1 NFHBX2), Item 4a (IFHBUN CNSTM IFHBPT) and 4b (the NBDTIM times), then
! with NFLW > 0 Item 5a and NFLW flow records of layer, row, column, IAUX and
! NBDTIM rates. Items 4b and 5b are read from unit IFHBUN, which must be the
! file itself (the name file opens it on that unit). Every cell must lie in
! the grid. Usage: read_fhb NLAY NROW NCOL; prints NFLW and the sum of the
! rates (times CNSTM) of the first time.
program read_fhb
  implicit none
  integer :: nlay, nrow, ncol, nbdtim, nflw, nhed, ifhbss, ifhbcb, nfhbx1, nfhbx2, ifhbun, ifhbpt
  integer :: n, k, i, j, iaux, ios
  real :: cnstm
  real, allocatable :: bdtim(:), rate(:)
  double precision :: total
  character(len=200) :: arg
  call get_command_argument(1, arg); read(arg,*) nlay
  call get_command_argument(2, arg); read(arg,*) nrow
  call get_command_argument(3, arg); read(arg,*) ncol
  open(34, file='model.fhb', status='old', action='read')
  read(34,*,iostat=ios) nbdtim, nflw, nhed, ifhbss, ifhbcb, nfhbx1, nfhbx2
  if (ios /= 0) error stop 'item 1 does not read'
  if (nbdtim < 1) error stop 'no time'
  if (nhed /= 0 .or. nfhbx1 /= 0 .or. nfhbx2 /= 0) error stop 'heads or auxiliary values'
  read(34,*,iostat=ios) ifhbun, cnstm, ifhbpt
  if (ios /= 0) error stop 'item 4a does not read'
  if (ifhbun /= 34) error stop 'times are not read from the file itself'
  allocate(bdtim(nbdtim), rate(nbdtim))
  read(34,*,iostat=ios) bdtim
  if (ios /= 0) error stop 'item 4b does not read'
  total = 0
  if (nflw > 0) then
    read(34,*,iostat=ios) ifhbun, cnstm, ifhbpt
    if (ios /= 0) error stop 'item 5a does not read'
    if (ifhbun /= 34) error stop 'flows are not read from the file itself'
    do n = 1, nflw
      read(34,*,iostat=ios) k, i, j, iaux, rate
      if (ios /= 0) error stop 'flow record does not read'
      if (k < 1 .or. k > nlay .or. i < 1 .or. i > nrow .or. j < 1 .or. j > ncol) error stop 'cell outside the grid'
      total = total + rate(1) * cnstm
    end do
  end if
  print '(A,I8,A,ES22.14)', ' nflw', nflw, ' sum', total
end program
