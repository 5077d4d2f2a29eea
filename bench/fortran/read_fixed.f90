! Reads fixed.txt with '(3I12,2F12.0)' record by record until end of file,
! timed from the open to the close.
!   read_fixed DATADIR
program read_fixed
  use bench_common
  implicit none
  character(len=4096) :: dir
  type(wk) :: s
  integer, allocatable :: lay(:), irow(:), icol(:)
  real, allocatable :: q(:), c(:)
  integer :: u, k, ios, cap
  integer(8) :: t0
  real(8) :: secs

  call get_command_argument(1, dir)
  call read_sizes(dir, s)
  cap = s%nfixed + 1
  allocate(lay(cap), irow(cap), icol(cap), q(cap), c(cap))

  t0 = clock()
  open(newunit=u, file=trim(dir)//'/fixed.txt', status='old', action='read')
  k = 0
  ios = 0
  do while (k < cap)
    read(u, '(3I12,2F12.0)', iostat=ios) lay(k+1), irow(k+1), icol(k+1), q(k+1), c(k+1)
    if (ios /= 0) exit
    k = k + 1
  end do
  close(u)
  secs = seconds_since(t0)

  if (k /= s%nfixed .or. ios >= 0) call fail('fixed.txt: wrong record count or a read error')
  call report(secs, 5 * k, trim(dir)//'/fixed.txt')
end program read_fixed
